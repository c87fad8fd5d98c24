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

# JavaScript exceptions (the only kind this emscripten offers); without them a throw aborts.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page: index.html beside emberfrost.js, emberfrost.wasm and emberfrost.data (content/, preloaded
# into the module's file system at /content before the game starts).
function(emberfrost_web_page target)
  set(page ${PROJECT_SOURCE_DIR}/src/platform/web/page)
  target_link_options(${target} PRIVATE
    -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]"
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sSTACK_SIZE=1048576
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\"]"
    --preload-file ${PROJECT_SOURCE_DIR}/content@/content)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" LINK_DEPENDS "${page}/index.html"
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page}/index.html $<TARGET_FILE_DIR:${target}>/index.html)
endfunction()
