#!/usr/bin/env bash
# Builds the libraries of the browser build once, for wasm, into a cache outside the checkout:
# $EMBERFROST_WEB_CACHE (default /var/cache/emberfrost-web). Sources come from Debian's source packages
# (recastnavigation 1.6.0 from the unstable suite); header-only libraries are used from their Debian
# packages' own include folders. Each library is rebuilt only when its stamp is missing.
# Sourced by scripts/web/build.sh; needs emcc on PATH and the packages of that script installed.
set -euo pipefail

cache=${EMBERFROST_WEB_CACHE:-/var/cache/emberfrost-web}
jobs=${EMBERFROST_JOBS:-4}
src=$cache/src
prefix=$cache/wasm
mkdir -p "$src" "$cache/build" "$prefix/include" "$prefix/lib" "$cache/apt/lists/partial" "$cache/apt/archives/partial"

log() { echo "web-deps: $*"; }

# A private apt configuration with deb-src lines for the machine's own Debian mirror: the machine's
# sources and lists stay untouched.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
apt_private() {
  apt-get -q "${sandbox[@]}" -o Dir::Etc::SourceList="$cache/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null \
    -o Dir::State::Lists="$cache/apt/lists" -o Dir::Cache="$cache/apt" \
    -o Dir::Cache::archives="$cache/apt/archives" "$@"
}

apt_sources_ready=0
prepare_apt_sources() {
  [ "$apt_sources_ready" = 1 ] && return
  local mirror=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' \
      /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^(https?|ftp):/) { print $i; exit } }' \
      /etc/apt/sources.list)
  fi
  if [ -z "$mirror" ]; then
    echo "web-deps: no Debian mirror found in /etc/apt/sources.list.d/debian.sources or /etc/apt/sources.list" >&2
    exit 1
  fi
  # The unstable suite's Release file can be past its Valid-Until date on a mirror that is a snapshot;
  # its signature is still checked.
  printf 'deb-src %s bookworm main\ndeb-src [check-valid-until=no] %s sid main\n' "$mirror" "$mirror" \
    > "$cache/apt/sources.list"
  log "source lists from $mirror (bookworm, sid)"
  apt_private update >/dev/null
  apt_sources_ready=1
}

# fetch NAME PACKAGE: downloads the source package PACKAGE ("name/bookworm", "name=version") into $src/NAME/ and
# unpacks its tarballs there.
fetch() {
  local name=$1 package=$2 dir=$src/$1
  [ -f "$dir/.unpacked" ] && return
  prepare_apt_sources
  rm -rf "$dir" && mkdir -p "$dir/dl"
  log "fetching the source package $package"
  # Only the tarballs: one .dsc in the unstable suite answers 404, the tarballs do not.
  apt_private source --print-uris "$package" | awk -F"'" '/^'"'"'/ { print $2, $0 }' |
    while read -r uri line; do
      file=$(echo "$line" | awk '{ print $2 }')
      sum=$(echo "$line" | awk '{ print $4 }')
      case $file in *.dsc) continue ;; esac
      /usr/lib/apt/apt-helper "${sandbox[@]}" download-file "$uri" "$dir/dl/$file" "$sum" >/dev/null
    done
  ls "$dir"/dl/*.orig.tar.* >/dev/null 2>&1 || { echo "web-deps: no source tarball for $package" >&2; exit 1; }
  mkdir -p "$dir/tree"
  tar -xf "$dir"/dl/*.orig.tar.* -C "$dir/tree" --strip-components=1
  for t in "$dir"/dl/*.debian.tar.*; do [ -f "$t" ] && tar -xf "$t" -C "$dir/tree"; done
  touch "$dir/.unpacked"
}

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cflags=(-O2)

stamp_ok() { [ -f "$prefix/.stamp-$1" ]; }
stamp() { touch "$prefix/.stamp-$1"; }

# compile_lib NAME OUT.a FLAGS... -- FILES...: compiles each file with emcc/em++ in parallel and archives them.
compile_lib() {
  local name=$1 out=$2; shift 2
  local flags=() files=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  files=("$@")
  local obj=$cache/obj/$name
  rm -rf "$obj" && mkdir -p "$obj"
  printf '%s\n' "${files[@]}" | nl -ba -w1 -s' ' | xargs -P "$jobs" -n 2 sh -c '
    f=$2; o='"$obj"'/$1-$(basename "$f").o
    case $f in *.c) cc=emcc ;; *) cc="em++ -std=c++20" ;; esac
    $cc '"${cflags[*]} ${flags[*]}"' -c "$f" -o "$o" || { echo "web-deps: compiling $f failed" >&2; exit 255; }' sh
  rm -f "$prefix/lib/$out"
  emar rcs "$prefix/lib/$out" "$obj"/*.o
  rm -rf "$obj"
}

build_sdl2() {
  stamp_ok sdl2 && return
  fetch libsdl2 libsdl2/bookworm
  log "building SDL2 (most of the time goes to CMake's configure checks; done once)"
  local b=$cache/build/sdl2
  rm -rf "$b"
  emcmake cmake -S "$src/libsdl2/tree" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF >"$b.log" 2>&1 ||
    { echo "web-deps: configuring SDL2 failed; see $b.log" >&2; exit 1; }
  cmake --build "$b" -j "$jobs" >>"$b.log" 2>&1 && cmake --install "$b" >>"$b.log" 2>&1 ||
    { echo "web-deps: building SDL2 failed; see $b.log" >&2; exit 1; }
  rm -rf "$b"
  stamp sdl2
}

build_sdl2_mixer() {
  stamp_ok sdl2_mixer && return
  fetch libsdl2-mixer libsdl2-mixer/bookworm
  log "building SDL2_mixer (WAVE only: the game's sounds are made in memory)"
  local t=$src/libsdl2-mixer/tree
  compile_lib sdl2_mixer libSDL2_mixer.a -I"$prefix/include/SDL2" -I"$t/include" -I"$t/src" -I"$t/src/codecs" -DMUSIC_WAV -- \
    "$t"/src/mixer.c "$t"/src/music.c "$t"/src/effect_position.c "$t"/src/effect_stereoreverse.c \
    "$t"/src/effects_internal.c "$t"/src/utils.c "$t"/src/codecs/load_aiff.c "$t"/src/codecs/load_voc.c \
    "$t"/src/codecs/music_wav.c "$t"/src/codecs/mp3utils.c
  cp "$t"/include/SDL_mixer.h "$prefix/include/SDL2/"
  stamp sdl2_mixer
}

build_recast() {
  stamp_ok recast && return
  fetch recastnavigation recastnavigation=1.6.0+dfsg-3
  log "building Recast, Detour and DetourCrowd 1.6.0"
  local t=$src/recastnavigation/tree
  for part in Recast Detour DetourCrowd; do
    local inc=(-I"$t/Recast/Include" -I"$t/Detour/Include" -I"$t/DetourCrowd/Include")
    compile_lib "$part" "lib$part.a" "${inc[@]}" -- "$t/$part"/Source/*.cpp
  done
  mkdir -p "$prefix/include/recastnavigation"
  cp "$t"/Recast/Include/*.h "$t"/Detour/Include/*.h "$t"/DetourCrowd/Include/*.h "$prefix/include/recastnavigation/"
  stamp recast
}

build_bullet() {
  stamp_ok bullet && return
  fetch bullet bullet/bookworm
  log "building BulletCollision and LinearMath"
  local t=$src/bullet/tree/src
  mapfile -t files < <(find "$t/BulletCollision" "$t/LinearMath" -name '*.cpp' | sort)
  compile_lib bullet libBulletCollision.a -I"$t" -- "${files[@]}"
  mkdir -p "$prefix/include/bullet"
  (cd "$t" && find BulletCollision LinearMath -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \; &&
    cp btBulletCollisionCommon.h "$prefix/include/bullet/")
  stamp bullet
}

build_imgui() {
  stamp_ok imgui && return
  fetch imgui imgui/bookworm
  log "building Dear ImGui with the SDL2 and OpenGL ES 3 backends"
  local t=$src/imgui/tree
  compile_lib imgui libimgui.a -I"$t" -I"$prefix/include/SDL2" -DIMGUI_IMPL_OPENGL_ES3 -- \
    "$t"/imgui.cpp "$t"/imgui_draw.cpp "$t"/imgui_tables.cpp "$t"/imgui_widgets.cpp "$t"/imgui_demo.cpp \
    "$t"/backends/imgui_impl_sdl.cpp "$t"/backends/imgui_impl_opengl3.cpp
  mkdir -p "$prefix/include/imgui/backends"
  cp "$t"/*.h "$prefix/include/imgui/"
  cp "$t"/backends/imgui_impl_sdl.h "$t"/backends/imgui_impl_opengl3.h "$t"/backends/imgui_impl_opengl3_loader.h \
    "$prefix/include/imgui/backends/"
  stamp imgui
}

build_sqlite() {
  stamp_ok sqlite-nosync && return
  fetch sqlite3 sqlite3/bookworm
  log "building SQLite (the amalgamation first; needs tclsh)"
  local b=$cache/build/sqlite
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$src/sqlite3/tree/configure" --disable-tcl >"$b.log" 2>&1 && make sqlite3.c >>"$b.log" 2>&1) ||
    { echo "web-deps: making the SQLite amalgamation failed; see $b.log" >&2; exit 1; }
  # No fsync: files in the page's folder live in memory until the game copies the folder to IndexedDB
  # after each write (platform/web/Page.h); an fsync there would wait for that copy mid-frame.
  compile_lib sqlite libsqlite3.a -Os -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_NO_SYNC -- "$b/sqlite3.c"
  cp "$b/sqlite3.h" "$prefix/include/"
  rm -rf "$b"
  stamp sqlite-nosync
}

build_fmt_spdlog() {
  stamp_ok fmt_spdlog && return
  fetch fmtlib fmtlib/bookworm
  fetch spdlog spdlog/bookworm
  log "building fmt and spdlog"
  local f=$src/fmtlib/tree s=$src/spdlog/tree
  compile_lib fmt libfmt.a -fexceptions -I"$f/include" -- "$f"/src/format.cc "$f"/src/os.cc
  compile_lib spdlog libspdlog.a -fexceptions -DSPDLOG_COMPILED_LIB -DSPDLOG_FMT_EXTERNAL -DSPDLOG_NO_THREAD_ID \
    -I"$f/include" -I"$s/include" -- "$s"/src/*.cpp
  cp -r "$f/include/fmt" "$s/include/spdlog" "$prefix/include/"
  stamp fmt_spdlog
}

# stb's implementations (images for the screenshots and icons) in one object, from Debian's headers.
build_stb() {
  stamp_ok stb && return
  log "building stb_image and stb_image_write"
  mkdir -p "$cache/build"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image.h>\n#include <stb_image_write.h>\n' \
    > "$cache/build/stb.c"
  compile_lib stb libstb.a -I/usr/include/stb -- "$cache/build/stb.c"
  stamp stb
}

# Header-only libraries from their Debian packages: only their own folders are linked in.
link_headers() {
  for d in glm nlohmann CLI; do
    [ -d "/usr/include/$d" ] || { echo "web-deps: /usr/include/$d is missing (its Debian package is not installed)" >&2; exit 1; }
    ln -sfn "/usr/include/$d" "$prefix/include/$d"
  done
  mkdir -p "$prefix/include/stb"
  for h in stb_image.h stb_image_write.h; do ln -sfn "/usr/include/stb/$h" "$prefix/include/stb/$h"; done
}

build_all_deps() {
  link_headers
  build_sdl2
  build_sdl2_mixer
  build_recast
  build_bullet
  build_imgui
  build_sqlite
  build_fmt_spdlog
  build_stb
}
