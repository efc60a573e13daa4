# Writes the folder to host, SITE: only what a web server serves. The page's
# files and the game's carry one version in their names, a digest of the whole
# set, so that no browser or cache can join one build's zungeo.js with
# another's zungeo.data; index.html names them and sw.js keeps them as a set.
#   cmake -DGAME=DIR -DPAGE=DIR -DICONS=DIR -DSITE=DIR -P web/site.cmake
# GAME holds zungeo.js, .wasm and .data; PAGE the page's sources (web/);
# ICONS the icons the manifest names.
cmake_minimum_required(VERSION 3.21)  # file(COPY_FILE), IN_LIST
foreach(input GAME PAGE ICONS SITE)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR "site.cmake needs -D${input}=DIR")
  endif()
endforeach()

# Served under their own names, checked again at each load.
set(plain_files index.html manifest.webmanifest)
# Named NAME.VERSION.EXT, so they never change under one name.
include(${CMAKE_CURRENT_LIST_DIR}/page_files.cmake)
set(versioned_files ${zun_page_files} zungeo.js zungeo.wasm zungeo.data)

file(READ ${PAGE}/manifest.webmanifest manifest)
string(JSON icon_count LENGTH "${manifest}" icons)
math(EXPR last_icon "${icon_count} - 1")
set(icon_files)
foreach(i RANGE ${last_icon})
  string(JSON icon GET "${manifest}" icons ${i} src)
  list(APPEND icon_files ${icon})
endforeach()

function(source_of name out)
  if(name MATCHES "^zungeo\\.")
    set(${out} ${GAME}/${name} PARENT_SCOPE)
  elseif(name IN_LIST icon_files)
    set(${out} ${ICONS}/${name} PARENT_SCOPE)
  else()
    set(${out} ${PAGE}/${name} PARENT_SCOPE)
  endif()
endfunction()

# The version: a digest of every file of the set, of the worker and of this
# script, which writes sw.js: a new sw.js is always a new set.
file(SHA256 ${CMAKE_CURRENT_LIST_FILE} digest)
set(digests "site.cmake ${digest}\n")
foreach(name ${plain_files} ${icon_files} ${versioned_files} worker.js)
  source_of(${name} source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "The web page's file ${source} is missing")
  endif()
  file(SHA256 ${source} digest)
  string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 12 version)

function(versioned name out)
  string(REGEX REPLACE "\\.([a-z]+)$" ".${version}.\\1" named ${name})
  set(${out} ${named} PARENT_SCOPE)
endfunction()

# The new set's files first and the page that names them after, so that a
# server serving the folder meanwhile never offers a page without its files;
# the old set's files go last.
file(MAKE_DIRECTORY ${SITE})
set(set_files index.html manifest.webmanifest ${icon_files})
foreach(name ${versioned_files})
  source_of(${name} source)
  versioned(${name} named)
  file(COPY_FILE ${source} ${SITE}/${named} ONLY_IF_DIFFERENT)
  list(APPEND set_files ${named})
endforeach()
foreach(name manifest.webmanifest ${icon_files})
  source_of(${name} source)
  file(COPY_FILE ${source} ${SITE}/${name} ONLY_IF_DIFFERENT)
endforeach()

file(READ ${PAGE}/index.html page)
foreach(name ${zun_page_files})
  versioned(${name} named)
  string(FIND "${page}" "\"${name}\"" at)
  if(at LESS 0)
    message(FATAL_ERROR "${PAGE}/index.html does not name \"${name}\"")
  endif()
  string(REPLACE "\"${name}\"" "\"${named}\"" page "${page}")
endforeach()
string(FIND "${page}" "data-version=\"\"" at)
if(at LESS 0)
  message(FATAL_ERROR "${PAGE}/index.html has no data-version=\"\" for page.js")
endif()
string(REPLACE "data-version=\"\"" "data-version=\"${version}\"" page "${page}")
file(WRITE ${SITE}/index.html "${page}")

list(JOIN set_files "\", \"" listed)
file(READ ${PAGE}/worker.js worker)
file(WRITE ${SITE}/sw.js.part
  "var zunSet = {\"version\": \"${version}\", \"files\": [\"${listed}\"]};\n${worker}")
file(RENAME ${SITE}/sw.js.part ${SITE}/sw.js)

foreach(name ${versioned_files})
  string(REGEX REPLACE "\\.([a-z]+)$" ".*.\\1" pattern ${name})
  file(GLOB old RELATIVE ${SITE} ${SITE}/${pattern})
  foreach(file ${old})
    if(NOT file IN_LIST set_files)
      file(REMOVE ${SITE}/${file})
    endif()
  endforeach()
endforeach()
message(STATUS "The web page, set ${version}, is in ${SITE}")
