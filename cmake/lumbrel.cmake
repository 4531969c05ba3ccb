# Shared build settings and the rule that picks platform files by suffix:
# foo_posix.cpp builds everywhere but Windows, foo_windows.cpp only for Windows.

function(lumbrel_glob_sources out dir)
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(WIN32)
    list(FILTER found EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER found EXCLUDE REGEX "_windows\\.cpp$")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The version is written once, in project(); everything that shows it is derived here: the version
# record and manifest of the executables, the installer, the package names and `lumbrel --version`.
# LUMBREL_PRODUCT_VERSION is the version as people read it, one text wherever it is shown (the
# installer's pages, Add/Remove Programs, the version records, `lumbrel --version`): the full
# number, then LUMBREL_EDITION, which marks a pre-release while set.
set(LUMBREL_EDITION "Preview")
set(LUMBREL_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(REPLACE "." "," LUMBREL_VERSION_COMMAS "${LUMBREL_VERSION_QUAD}")
if(LUMBREL_EDITION)
  set(LUMBREL_PRODUCT_VERSION "${PROJECT_VERSION} ${LUMBREL_EDITION}")
  set(LUMBREL_FILE_FLAGS "VS_FF_PRERELEASE")
else()
  set(LUMBREL_PRODUCT_VERSION "${PROJECT_VERSION}")
  set(LUMBREL_FILE_FLAGS "0")
endif()

add_library(lumbrel_options INTERFACE)
target_compile_options(lumbrel_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>)
if(WIN32)
  target_compile_definitions(lumbrel_options INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  # One static executable: no MinGW runtime DLLs beside it.
  target_link_options(lumbrel_options INTERFACE -static -static-libgcc -static-libstdc++)
endif()
if(LUMBREL_SANITIZE)
  target_compile_options(lumbrel_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(lumbrel_options INTERFACE -fsanitize=address,undefined)
endif()
if(LUMBREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "LUMBREL_FUZZ needs clang (libFuzzer): use the fuzz preset")
  endif()
  # Everything is instrumented for coverage; only the fuzz executables link libFuzzer's main.
  target_compile_options(lumbrel_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(lumbrel_options INTERFACE -fsanitize=address,undefined)
endif()

# Header-only libraries from the host (nlohmann/json, CLI11, xxHash). The cross build gets a copy of each
# one's include folder alone: all of the host's /usr/include on the cross compiler's path would
# shadow the MinGW C and C++ headers.
#   lumbrel_header_library(TARGET PROBE_HEADER FOLDER)
function(lumbrel_header_library target probe folder)
  find_path(include_${target} ${probe} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  add_library(${target} INTERFACE)
  if(CMAKE_CROSSCOMPILING)
    file(COPY ${include_${target}}/${folder} DESTINATION ${CMAKE_BINARY_DIR}/${target}-include)
    target_include_directories(${target} SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/${target}-include)
  else()
    target_include_directories(${target} SYSTEM INTERFACE ${include_${target}})
  endif()
endfunction()
lumbrel_header_library(lumbrel_json nlohmann/json.hpp nlohmann)
lumbrel_header_library(lumbrel_cli11 CLI/CLI.hpp CLI)
lumbrel_header_library(lumbrel_xxhash xxhash.h xxhash.h)
