#!/usr/bin/env bash
# Serves the browser build (build-web/, or $EMBERFROST_WEB_BUILD_DIR) on http://127.0.0.1:PORT/ (default 8080),
# on the loopback address only. Build it first with scripts/web/build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${EMBERFROST_WEB_BUILD_DIR:-$root/build-web}
port=${1:-8080}
case $port in
  ''|*[!0-9]*) echo "serve: the port must be a number, got '$port'" >&2; exit 2 ;;
esac
if [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "serve: the port must be 1 to 65535, got $port" >&2
  exit 2
fi
if [ ! -f "$build/index.html" ] || [ ! -f "$build/emberfrost.wasm" ]; then
  echo "serve: no browser build in $build; run scripts/web/build.sh first" >&2
  exit 1
fi
echo "serve: Emberfrost on http://127.0.0.1:$port/ (Ctrl+C stops)"
# .wasm must go out as application/wasm for the browser to compile it while it downloads.
exec python3 - "$build" "$port" <<'PY'
import functools, http.server, os, sys
directory, port = sys.argv[1], int(sys.argv[2])
# The build writes each file also brotli- and gzip-compressed beside it (NAME.br, NAME.gz): a browser that
# takes one of them gets it with its Content-Encoding, and every answer for such a file says that it
# varies with Accept-Encoding (a cache must not hand the brotli bytes to a browser that asked for gzip).
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json"}
    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        self.encoding = None
        if os.path.isfile(path) and not path.endswith((".br", ".gz")):
            variants = [e for e in ENCODINGS if os.path.isfile(path + e[1])]
            self.compressible = bool(variants)
            accepted = [part.split(";")[0].strip() for part in self.headers.get("Accept-Encoding", "").split(",")]
            for name, suffix in variants:
                if name in accepted:
                    self.encoding = name
                    f = open(path + suffix, "rb")
                    size = os.fstat(f.fileno()).st_size
                    self.send_response(200)
                    self.send_header("Content-Type", self.guess_type(path))
                    self.send_header("Content-Encoding", name)
                    self.send_header("Content-Length", str(size))
                    self.end_headers()
                    return f
        else:
            self.compressible = False
        return super().send_head()
    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        if getattr(self, "compressible", False):
            self.send_header("Vary", "Accept-Encoding")
        super().end_headers()
http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory)).serve_forever()
PY
