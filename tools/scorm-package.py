#!/usr/bin/env python3
"""Packs the web page's folder to host as a SCORM 1.2 package, the form a
school's learning platform imports: every file of the folder and an
imsmanifest.xml naming them, with one lesson that launches the page. The same
folder always gives the same bytes: fixed times, modes and order.

  python3 tools/scorm-package.py SITE_DIR PACKAGE.zip
"""
import json
import os
import re
import sys
import zipfile
from xml.sax.saxutils import escape, quoteattr

LAUNCH = 'index.html'
MANIFEST = 'imsmanifest.xml'
# Zip's earliest time: no build's clock gets into the package.
FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def manifest_text(title, version, files):
    listed = ''.join('      <file href=%s/>\n' % quoteattr(name) for name in files)
    return f'''<?xml version="1.0" encoding="UTF-8"?>
<manifest identifier="zun-geography" version={quoteattr(version)}
          xmlns="http://www.imsproject.org/xsd/imscp_rootv1p1p2"
          xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2"
          xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
          xsi:schemaLocation="http://www.imsproject.org/xsd/imscp_rootv1p1p2 imscp_rootv1p1p2.xsd
                              http://www.imsglobal.org/xsd/imsmd_rootv1p2p1 imsmd_rootv1p2p1.xsd
                              http://www.adlnet.org/xsd/adlcp_rootv1p2 adlcp_rootv1p2.xsd">
  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>1.2</schemaversion>
  </metadata>
  <organizations default="zun-geography-lessons">
    <organization identifier="zun-geography-lessons">
      <title>{escape(title)}</title>
      <item identifier="zun-geography-game" identifierref="zun-geography-page" isvisible="true">
        <title>{escape(title)}</title>
      </item>
    </organization>
  </organizations>
  <resources>
    <resource identifier="zun-geography-page" type="webcontent" adlcp:scormtype="sco" href={quoteattr(LAUNCH)}>
{listed}    </resource>
  </resources>
</manifest>
'''


def fail(line):
    print(f'scorm-package: {line}', file=sys.stderr)
    sys.exit(1)


def main():
    if len(sys.argv) != 3:
        print('usage: ' + __doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        sys.exit(2)
    site, package = sys.argv[1], sys.argv[2]
    try:
        with open(os.path.join(site, 'manifest.webmanifest'), encoding='utf-8') as f:
            title = json.load(f)['name']
        with open(os.path.join(site, LAUNCH), encoding='utf-8') as f:
            page = f.read()
    except (OSError, ValueError, KeyError) as e:
        fail(f'{site} is no web page\'s folder to host: {e}')
    found = re.search(r'data-version="([0-9a-f]+)"', page)
    if not found:
        fail(f'{os.path.join(site, LAUNCH)} names no set version')
    files = []
    for folder, folders, names in os.walk(site):
        folders.sort()
        for name in names:
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                files.append(os.path.relpath(path, site).replace(os.sep, '/'))
    files.sort()
    if MANIFEST in files:
        fail(f'{site} has an {MANIFEST} of its own')

    def add(archive, name, data):
        info = zipfile.ZipInfo(name, FIXED_TIME)
        info.create_system = 3  # Unix, whichever system packs it
        info.external_attr = 0o100644 << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(info, data, compresslevel=9)

    # Written beside and moved in whole: a platform never gets half a package.
    part = package + '.part'
    try:
        with zipfile.ZipFile(part, 'w') as archive:
            add(archive, MANIFEST, manifest_text(title, found.group(1), files).encode('utf-8'))
            for name in files:
                with open(os.path.join(site, name), 'rb') as f:
                    add(archive, name, f.read())
        os.replace(part, package)
    except OSError as e:
        try:
            os.remove(part)
        except OSError:
            pass
        fail(f'cannot write {package}: {e}')


if __name__ == '__main__':
    main()
