#!/usr/bin/env python3
"""Serves one folder over http as a plain static web server would, at a path
of the address (/ unless given): its files only, never a folder listing, and
the types a browser wants for the web page (application/wasm for the game).

  python3 tools/web-serve.py FOLDER PORT [--bind ADDRESS] [--path /games/zun/]
"""
import argparse
import functools
import http.server
import os
import sys
import urllib.parse


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        '.wasm': 'application/wasm',
        '.webmanifest': 'application/manifest+json',
        '.data': 'application/octet-stream',
    }

    def __init__(self, *args, base='/', **kwargs):
        self.base = base
        super().__init__(*args, **kwargs)

    def send_head(self):
        parts = urllib.parse.urlsplit(self.path)
        query = '?' + parts.query if parts.query else ''
        if (parts.path + '/').startswith(self.base) and not parts.path.endswith('/') and \
                os.path.isdir(self.translate_path('/' + parts.path[len(self.base):])):
            # A folder's address ends in a slash, so that the page's own
            # addresses (relative ones) are found in it.
            self.send_response(301)
            self.send_header('Location', parts.path + '/' + query)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return None
        if not parts.path.startswith(self.base):
            self.send_error(404)
            return None
        # The rest of the address is a path in the folder.
        self.path = '/' + parts.path[len(self.base):] + query
        return super().send_head()

    def list_directory(self, path):
        self.send_error(404)
        return None

    def end_headers(self):
        # Every file is checked again on each load: a rebuilt page is seen at once.
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description='Serves the web page\'s folder.')
    parser.add_argument('folder')
    parser.add_argument('port', type=int)
    parser.add_argument('--bind', default='127.0.0.1')
    parser.add_argument('--path', default='/')
    args = parser.parse_args()
    base = args.path
    if not base.startswith('/'):
        base = '/' + base
    if not base.endswith('/'):
        base += '/'
    handler = functools.partial(SiteHandler, directory=args.folder, base=base)
    try:
        server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    except OSError as error:
        print(f'Cannot serve on {args.bind} port {args.port}: {error.strerror}.', file=sys.stderr)
        return 1
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == '__main__':
    sys.exit(main())
