# The page's own files that index.html names and that carry the set's
# version in their names; read by web/CMakeLists.txt and site.cmake.
set(zun_page_files page.js page.css touch.js platform.js results.js)
