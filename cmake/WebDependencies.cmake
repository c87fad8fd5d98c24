# The browser build (emcmake): the same targets as the native build, made from the wasm libraries that
# scripts/web/build.sh builds once into its cache (EMBERFROST_WEB_PREFIX).
set(EMBERFROST_WEB_PREFIX "" CACHE PATH "The wasm libraries and headers built by scripts/web/build.sh")
if(NOT EXISTS "${EMBERFROST_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "EMBERFROST_WEB_PREFIX (${EMBERFROST_WEB_PREFIX}) holds no wasm libraries: run scripts/web/build.sh")
endif()
set(_web_include "${EMBERFROST_WEB_PREFIX}/include")
set(_web_lib "${EMBERFROST_WEB_PREFIX}/lib")

# web_library(TARGET INCLUDE_DIR [LIBRARIES...] [DEFINITIONS ...])
function(web_library target include)
  cmake_parse_arguments(W "" "" "DEFINITIONS;LINK" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${W_UNPARSED_ARGUMENTS})
    list(APPEND libs "${_web_lib}/lib${lib}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${include}"
    INTERFACE_LINK_LIBRARIES "${libs};${W_LINK}"
    INTERFACE_COMPILE_DEFINITIONS "${W_DEFINITIONS}")
endfunction()

add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)   # no threads in this build
web_library(SDL2::SDL2 "${_web_include}/SDL2" SDL2)
web_library(PkgConfig::SDL2_MIXER "${_web_include}/SDL2" SDL2_mixer)
web_library(OpenGL::OpenGL "${_web_include}")   # WebGL2 comes with emscripten's GL library
web_library(PkgConfig::IMGUI "${_web_include}/imgui" imgui DEFINITIONS IMGUI_IMPL_OPENGL_ES3)
web_library(PkgConfig::STB "${_web_include}/stb" stb)
web_library(Bullet::Collision "${_web_include}/bullet" BulletCollision)
foreach(lib Recast Detour DetourCrowd)
  web_library(Recast::${lib} "${_web_include}/recastnavigation" ${lib})
endforeach()
web_library(SQLite::SQLite3 "${_web_include}" sqlite3)
web_library(nlohmann_json::nlohmann_json "${_web_include}")
web_library(fmt::fmt "${_web_include}" fmt)
web_library(spdlog::spdlog "${_web_include}" spdlog DEFINITIONS SPDLOG_COMPILED_LIB SPDLOG_FMT_EXTERNAL LINK fmt::fmt)
web_library(CLI11::CLI11 "${_web_include}")
web_library(glm::glm "${_web_include}")

# JavaScript exceptions (the only kind this emscripten offers); without them a throw aborts. The routines
# hand over to each other without symmetric transfer: it needs wasm tail calls, which the frame wait's
# stack rewriting (Asyncify) cannot take (see platform/runtime/Coroutine.h). This libc++ has only
# <experimental/coroutine>: its deprecation notice is known.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_compile_definitions(EMBERFROST_NO_SYMMETRIC_TRANSFER)
add_link_options(-fexceptions)

# The page: index.html beside emberfrost.js, emberfrost.wasm and emberfrost.data (content/, preloaded
# into the module's file system at /content before the game starts).
function(emberfrost_web_page target)
  set(_web_font_dir /usr/share/fonts/truetype/noto)
  if(NOT EXISTS ${_web_font_dir}/NotoSans-Bold.ttf)
    message(FATAL_ERROR "The page needs the Noto Sans fonts in ${_web_font_dir} (Debian package fonts-noto-core)")
  endif()
  set(page ${PROJECT_SOURCE_DIR}/src/platform/web/page)
  # SDL's audio needs these two JavaScript helpers (without them opening the device throws); a file keeps
  # their '$' away from the shell.
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\",\"$dynCall\"]\n")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/web-asyncify-only.json
    "[\"main\",\"dynCall_*\",\"__main_argc_argv\",\"__original_main\",\"*emberfrost::app::Main*\",\"*emberfrost::app::RunWindow*\",\"*platform::Window::Present*\",\"*platform::Window::Hold*\"]\n")
  target_link_options(${target} PRIVATE
    -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_BINARY_DIR}/web-library-funcs.json"
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -lidbfs.js
    # The canvas's pixel ratio: the screen's, or lower where the frames ask for it.
    "SHELL:--js-library ${PROJECT_SOURCE_DIR}/src/platform/web/pixel-ratio.js"
    # The window's present (and its hold of the last picture) waits for the page's next animation frame:
    # the game keeps its own frame loop.
    # Only the functions on the stack during that wait are rewritten: the rest runs at full speed.
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 "-sASYNCIFY_ONLY=@${CMAKE_CURRENT_BINARY_DIR}/web-asyncify-only.json"
    "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"ccall\"]" "-sEXPORTED_FUNCTIONS=[\"_main\",\"_malloc\",\"_free\"]"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    # The interface's fonts, at the path the desktop reads them from (Debian's fonts-noto-core).
    "SHELL:--preload-file ${_web_font_dir}/NotoSans-Regular.ttf@${_web_font_dir}/NotoSans-Regular.ttf"
    "SHELL:--preload-file ${_web_font_dir}/NotoSans-Bold.ttf@${_web_font_dir}/NotoSans-Bold.ttf")
  # Debian's emscripten finds its JavaScript tools' modules through NODE_PATH, also in a plain cmake --build.
  set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
  set_target_properties(${target} PROPERTIES SUFFIX ".js" LINK_DEPENDS "${page}/index.html;${PROJECT_SOURCE_DIR}/src/platform/web/pixel-ratio.js;${CMAKE_CURRENT_BINARY_DIR}/web-asyncify-only.json;${CMAKE_CURRENT_BINARY_DIR}/web-library-funcs.json;${EMBERFROST_WEB_PREFIX}/lib/libsqlite3.a"
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page}/index.html $<TARGET_FILE_DIR:${target}>/index.html)
endfunction()
