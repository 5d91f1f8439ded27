# Precompiled headers shared across targets.
#
# Every engine library (and corvane-bench) reuses one precompiled header of the standard library and
# nlohmann/json; every test binary reuses one that adds GoogleTest and GoogleMock. Each is compiled
# once by a small anchor target; the others take it with REUSE_FROM, which needs identical compile
# flags and definitions (GCC's -Winvalid-pch says so when they differ, and -Werror builds stop).
#
# Headers are listed in angle brackets so the generated cmake_pch.hxx holds no absolute path: a
# fresh clone in another folder then hashes to the same ccache entries.
#
# CorvaneCore/Foundation/JsonInstances.hpp, the one header of the project's own here, declares the JSON
# document type's code compiled once in CorvaneCoreFoundation (it follows <nlohmann/json.hpp>, whose
# definitions the declarations need): through these headers every source
# calls it instead of generating its own copy (a test folder's batch compiles a sixth faster).
# A target that takes one of these headers and reads or writes JSON links CorvaneCoreFoundation.
#
# -DCORVANE_PCH=OFF builds without them (to check that every file includes what it uses).

option(CORVANE_PCH "Precompiled headers for the engine libraries and the test binaries" ON)

set(CORVANE_ENGINE_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstring> <filesystem> <functional>
  <map> <memory> <mutex> <optional> <set> <string> <string_view> <system_error> <unordered_map>
  <utility> <vector>
  <nlohmann/json.hpp> <CorvaneCore/Foundation/JsonInstances.hpp>)

set(CORVANE_TEST_PCH_HEADERS ${CORVANE_ENGINE_PCH_HEADERS}
  <fstream> <future> <sstream> <thread>
  <gtest/gtest.h> <gmock/gmock.h>)

# corvane_pch_anchor(<target> HEADERS <header>... LIBS <target>...)
# An object library whose only job is to compile the precompiled header the others reuse. LIBS
# must give it exactly the compile flags and definitions of the targets that reuse it.
function(corvane_pch_anchor target)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  set(anchor ${CMAKE_BINARY_DIR}/pch/${target}.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// Compiles the shared precompiled header.\n")
  add_library(${target} OBJECT ${anchor})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
endfunction()

function(corvane_reuse_pch target anchor)
  if(CORVANE_PCH AND TARGET ${anchor})
    target_precompile_headers(${target} REUSE_FROM ${anchor})
  endif()
endfunction()

if(CORVANE_PCH)
  corvane_pch_anchor(corvane_engine_pch HEADERS ${CORVANE_ENGINE_PCH_HEADERS} LIBS corvane_options)
endif()

# Engine libraries and programs that link the engine without Qt.
function(corvane_use_engine_pch target)
  corvane_reuse_pch(${target} corvane_engine_pch)
endfunction()

# Test binaries; the anchor is made by Tests/CMakeLists.txt once GoogleTest is found.
function(corvane_use_test_pch target)
  corvane_reuse_pch(${target} corvane_test_pch)
endfunction()

# The Qt side: Qt builds position-independent code, so its targets cannot take the shared headers
# above; a target with many sources compiles one of its own instead (parsing Qt's and the standard
# library's headers was two fifths of each source's compile time). Add only headers that change
# with Qt or the toolchain, never the project's own: an edit to one would rebuild the whole target.
set(CORVANE_QT_PCH_HEADERS ${CORVANE_ENGINE_PCH_HEADERS}
  <QtCore/QObject> <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QVariant>
  <QtCore/QVariantList> <QtCore/QVariantMap>)
set(CORVANE_QT_TEST_PCH_HEADERS ${CORVANE_QT_PCH_HEADERS} <fstream> <sstream> <thread>
  <gtest/gtest.h> <gmock/gmock.h>)

# corvane_use_qt_pch(<target> [TEST] [HEADERS <header>...])
# A precompiled header of the target's own for a Qt target with many sources; TEST adds GoogleTest,
# HEADERS adds more Qt headers (a screen test's Qt Quick).
function(corvane_use_qt_pch target)
  cmake_parse_arguments(ARG "TEST" "" "HEADERS" ${ARGN})
  if(NOT CORVANE_PCH)
    return()
  endif()
  if(ARG_TEST)
    target_precompile_headers(${target} PRIVATE ${CORVANE_QT_TEST_PCH_HEADERS} ${ARG_HEADERS})
  else()
    target_precompile_headers(${target} PRIVATE ${CORVANE_QT_PCH_HEADERS} ${ARG_HEADERS})
  endif()
endfunction()
