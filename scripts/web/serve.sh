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
import functools, http.server, sys
directory, port = sys.argv[1], int(sys.argv[2])
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}
    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()
http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=directory)).serve_forever()
PY
