# Shared build conventions: one static library per engine folder, one test binary per test folder.

add_library(corvane_options INTERFACE)
# -pthread everywhere (the engine uses threads throughout): targets then share one set of flags,
# which lets them share one precompiled header.
target_compile_options(corvane_options INTERFACE -Wall -Wextra -Wpedantic -pthread)
target_link_options(corvane_options INTERFACE -pthread)
# A program records only the shared libraries it calls into: each one listed costs every start
# its load, and most programs here use few of what the engine's folders list.
target_link_options(corvane_options INTERFACE LINKER:--as-needed)
# LLVM's linker links the sanitizer build's binaries, each tens of megabytes of debug lines, in a
# fraction of the time and memory of the GNU linker (scripts/bootstrap installs it).
find_program(CORVANE_LLD ld.lld)
if(CORVANE_LLD)
  target_link_options(corvane_options INTERFACE -fuse-ld=lld)
endif()
if(CORVANE_WERROR)
  target_compile_options(corvane_options INTERFACE -Werror)
endif()
if(CORVANE_SANITIZE)
  target_compile_options(corvane_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(corvane_options INTERFACE -fsanitize=address,undefined)
  # Unoptimized: the address and undefined-behaviour checks find their faults without the optimizer,
  # and optimizing the instrumented code was half of the sanitizer build's compile time (engine
  # sources 40 % less without it, test bodies of assertion macros 55 % less), while the tests spend
  # their running time in Qt, Mesa and the system libraries, which are not rebuilt. Only
  # -fsanitize=object-size needs the optimizer to know an object's size; AddressSanitizer's bounds
  # checks cover those accesses. The reports need function names and line tables, which -g1 gives
  # at four fifths of the compile time of -g; a build for stepping through locals in a debugger is
  # a Debug build. Applies to every target below.
  add_compile_options(-O0 -g1)
endif()
target_include_directories(corvane_options INTERFACE ${PROJECT_SOURCE_DIR}/Sources)

include(${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/FolderLayers.cmake)

# Unity builds: each engine folder, each test folder and the app's model library compile in batches
# of sources joined into one translation unit. Most of a source's compile time is code generation
# for the templates it shares with its neighbours (nlohmann/json, the standard containers,
# GoogleTest, the records' types); in one batch they are generated once. Batches of 48 cost a
# fifth less than three of 16 (CI builds on two processors, where fewer, larger batches lose no
# parallelism; the largest takes 2 GB), and an edit still rebuilds one batch. Names in a
# source's anonymous namespace must therefore be unique within its folder (within the app's model
# library, across its folders). BATCH_SIZE gives a target whose sources are heavy to compile smaller
# batches, to bound the memory one compile takes.
option(CORVANE_UNITY "Compile engine and test folders in batches (unity builds)" ON)
set(CORVANE_UNITY_BATCH_SIZE 48 CACHE STRING "Sources per unity batch")
function(corvane_use_unity_build target)
  cmake_parse_arguments(ARG "" "BATCH_SIZE" "" ${ARGN})
  if(NOT ARG_BATCH_SIZE)
    set(ARG_BATCH_SIZE ${CORVANE_UNITY_BATCH_SIZE})
  endif()
  if(CORVANE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH_SIZE})
  endif()
endfunction()

set_property(GLOBAL PROPERTY CORVANE_CORE_MODULES "")
set_property(GLOBAL PROPERTY CORVANE_CORE_LAYERS "")

# corvane_core_layer(<Folder> [DEPENDS <Folder>...])
# Records which engine folders the sources of <Folder> (relative to Sources/CorvaneCore) may
# include. The engine's folders are layers: the check in cmake/FolderLayers.cmake refuses a cycle
# among these lists and any include of a folder that is not listed.
function(corvane_core_layer name)
  corvane_layer(CORE ${name} ${ARGN})
endfunction()

# corvane_core_module(<Folder> [DEPENDS <Folder>...] [LIBS <target>...])
# Builds every .cpp below the calling folder into the static library CorvaneCore<Folder>, linked
# with the libraries of the folders it DEPENDS on: exactly the engine folders its sources include.
function(corvane_core_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target CorvaneCore${name})
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC corvane_options ${ARG_LIBS})
  corvane_use_engine_pch(${target})
  corvane_use_unity_build(${target})
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC CorvaneCore${dep})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY CORVANE_CORE_MODULES ${target})
  corvane_core_layer(${name} DEPENDS ${ARG_DEPENDS})
endfunction()

# corvane_headers_of(<target> <imported library>)
# An interface target with only the headers and compile flags of <imported library>: for a
# library the engine opens at run time (Foundation/SharedLibrary) instead of linking it.
function(corvane_headers_of target imported)
  add_library(${target} INTERFACE)
  get_target_property(includes ${imported} INTERFACE_INCLUDE_DIRECTORIES)
  get_target_property(options ${imported} INTERFACE_COMPILE_OPTIONS)
  if(includes)
    target_include_directories(${target} SYSTEM INTERFACE ${includes})
  endif()
  if(options)
    target_compile_options(${target} INTERFACE ${options})
  endif()
endfunction()

# What every test process gets: the source folder for fixtures and, under the sanitizers, the
# known one-time allocations of system libraries (so plain ctest runs as clean as scripts/test).
# Tests never touch the user's home: a test that forgets to give a program a home of its own
# (or a library that writes caches under it) lands in this folder of the build instead.
set(CORVANE_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
file(MAKE_DIRECTORY "${CORVANE_TEST_HOME}")
set(CORVANE_TEST_ENVIRONMENT "CORVANE_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "HOME=${CORVANE_TEST_HOME}"
  "XDG_DATA_HOME=${CORVANE_TEST_HOME}/.local/share" "XDG_CACHE_HOME=${CORVANE_TEST_HOME}/.cache"
  "XDG_CONFIG_HOME=${CORVANE_TEST_HOME}/.config" "XDG_STATE_HOME=${CORVANE_TEST_HOME}/.local/state")
if(CORVANE_SANITIZE)
  list(APPEND CORVANE_TEST_ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/Tests/Support/lsan.supp:print_suppressions=0")
endif()

# Sets <out> to TRUE when one of the targets links <library>, directly or through others.
function(_corvane_links_to library out)
  set(pending ${ARGN})
  set(seen "")
  set(${out} FALSE PARENT_SCOPE)
  while(pending)
    list(POP_FRONT pending item)
    if(item STREQUAL library)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND pending ${links})
    endif()
  endwhile()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/TestSchedule.cmake)

# corvane_register_test(<name> COMMAND <command>... [ENVIRONMENT VAR=value...] [PROPERTIES <prop> <value>...])
# Registers a GoogleTest binary with ctest under the time-out cmake/TestSchedule.cmake gives it. A
# binary given shards there is registered as <name>.1 ... <name>.<n>, each running every n-th case
# (GoogleTest's sharding), so ctest spreads one binary's cases over the processors; the cases of
# such a binary must not depend on each other (each shard is a process of its own).
function(corvane_register_test name)
  cmake_parse_arguments(ARG "" "" "COMMAND;ENVIRONMENT;PROPERTIES" ${ARGN})
  corvane_test_schedule(${name} shards timeout cost)
  if(shards LESS 2)
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}" TIMEOUT ${timeout} COST ${cost}
      ${ARG_PROPERTIES})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${name}.${number} COMMAND ${ARG_COMMAND})
    set_tests_properties(${name}.${number} PROPERTIES TIMEOUT ${timeout} COST ${cost} ${ARG_PROPERTIES}
      ENVIRONMENT "${ARG_ENVIRONMENT};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# corvane_test_suite(<Folder> [LIBS <target>...] [ENVIRONMENT VAR=value...])
# Builds every .cpp below the calling test folder into <Folder>Tests and registers it with ctest.
# Links CorvaneCore<Folder> when that library exists (and LIBS do not already), plus Tests/Support.
function(corvane_test_suite name)
  cmake_parse_arguments(ARG "" "" "LIBS;ENVIRONMENT" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    message(STATUS "${name}Tests: no test sources yet")
    return()
  endif()
  set(target ${name}Tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE corvane_options corvane_test_support GTest::gmock GTest::gtest_main ${ARG_LIBS})
  corvane_use_test_pch(${target})
  corvane_use_unity_build(${target})
  # A folder's library that LIBS already bring is not listed again: a lower library named after a
  # higher one would appear on the link line twice.
  _corvane_links_to(CorvaneCore${name} reached ${ARG_LIBS})
  if(TARGET CorvaneCore${name} AND NOT reached)
    target_link_libraries(${target} PRIVATE CorvaneCore${name})
  endif()
  corvane_register_test(${target} COMMAND ${target} --gtest_brief=1
    ENVIRONMENT ${CORVANE_TEST_ENVIRONMENT} ${ARG_ENVIRONMENT})
endfunction()

# corvane_display_test(<target> SCREEN <WxH> [QUICK] [ENVIRONMENT VAR=value...])
# Registers a test binary that opens windows: under a virtual X display when xvfb-run is present
# (so grabs work and shadows and blurs render), else on Qt's offscreen platform. Leak checks are
# off for these tests only: the X client libraries and the software OpenGL driver keep one-time
# allocations (the driver's from JIT-compiled code without frame pointers) that no suppression can
# tell apart by stack; address and undefined-behaviour checks stay on. QUICK adds what every Qt
# Quick scene needs to render the same everywhere: reduced motion and software OpenGL, rasterized
# on the rendering thread (LP_NUM_THREADS=0: the same pixels for about two thirds of the processor
# time of the driver's one thread per processor, whose hand-offs cost more than the small frames).
function(corvane_display_test target)
  cmake_parse_arguments(ARG "QUICK" "SCREEN" "ENVIRONMENT" ${ARGN})
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    set(command ${XVFB_RUN} -a -s "-screen 0 ${ARG_SCREEN}x24" $<TARGET_FILE:${target}> --gtest_brief=1)
    set(environment "QT_QPA_PLATFORM=xcb")
  else()
    set(command ${target} --gtest_brief=1)
    set(environment "QT_QPA_PLATFORM=offscreen")
  endif()
  list(APPEND environment "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  if(ARG_QUICK)
    list(APPEND environment CORVANE_REDUCE_MOTION=1 LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 QSG_RHI_BACKEND=opengl
      QT_QUICK_BACKEND=)
  endif()
  list(APPEND environment ${ARG_ENVIRONMENT} ${CORVANE_TEST_ENVIRONMENT})
  corvane_register_test(${target} COMMAND ${command} ENVIRONMENT ${environment})
endfunction()

# corvane_benchmark(<target>...)
# A benchmark measures speed, which a sanitizer build does not show: there it is built only when
# named (`--target <target>`), so scripts/test compiles nothing that no test runs.
function(corvane_benchmark)
  if(CORVANE_SANITIZE)
    set_target_properties(${ARGN} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# Adds every sub-folder of the calling folder that holds a CMakeLists.txt.
macro(corvane_add_subfolders)
  file(GLOB _corvane_children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _corvane_children)
  foreach(_child IN LISTS _corvane_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# A QML module lists its files from subfolders but serves each at the module's root, by its file
# name, so the types resolve as one module.
function(corvane_qml_files_at_module_root)
  foreach(_qml IN LISTS ARGN)
    get_filename_component(_name ${_qml} NAME)
    set_source_files_properties(${_qml} PROPERTIES QT_RESOURCE_ALIAS ${_name})
  endforeach()
endfunction()
