# Runs the folder-layers check (CHECK_SCRIPT, cmake -P) over scratch trees in WORK_DIR: a clean tree
# of floors is accepted, every include that reaches up or sideways is refused with the file named,
# and a table whose lists form a cycle is refused with the cycle named.
#   cmake -DCHECK_SCRIPT=<cmake/FolderLayers.cmake> -DWORK_DIR=<scratch folder> -P FolderLayersCheckTests.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(failures "")

# The floors of the fixture: Model at the bottom, Shared above it, two screens (ScreenB/Panels a
# floor of its own inside ScreenB's folder), Top above all.
set(fixture_layers
  "Model|"
  "Shared|Model"
  "ScreenA|Model,Shared"
  "ScreenB|Model,Shared"
  "ScreenB/Panels|Model,Shared"
  "Top|Model,Shared,ScreenA,ScreenB,ScreenB/Panels")

# Writes a table of layers ("Folder|Dep,Dep" entries) to <file>; COMPLETE: every source must lie in
# a listed folder.
function(write_table file complete)
  set(names "")
  set(lines "")
  foreach(entry IN LISTS ARGN)
    string(REPLACE "|" ";" fields "${entry}")
    string(REPLACE "," ";" fields "${fields}")
    list(POP_FRONT fields name)
    list(APPEND names ${name})
    string(APPEND lines "set(CORVANE_LAYER_DEPENDS_${name} \"${fields}\")\n")
  endforeach()
  file(WRITE ${file}
    "set(CORVANE_LAYERS_TITLE \"Fixture folders\")\nset(CORVANE_LAYERS_PREFIX \"Fx\")\n"
    "set(CORVANE_LAYERS_WHERE \"the fixture's table\")\nset(CORVANE_LAYERS_COMPLETE ${complete})\n"
    "set(CORVANE_LAYERS \"${names}\")\n${lines}")
endfunction()

# Writes the clean tree: each folder includes its own headers and the floors below it.
function(write_clean_tree dir)
  file(WRITE ${dir}/Model/ViewModel.hpp "#pragma once\n#include <vector>\n#include \"Fx/Model/Values.hpp\"\n")
  file(WRITE ${dir}/Model/Values.hpp "#pragma once\n")
  file(WRITE ${dir}/Shared/Tokens.hpp "#pragma once\n#include \"Fx/Model/Values.hpp\"\n")
  file(WRITE ${dir}/ScreenA/APresenter.cpp "#include \"Fx/Model/ViewModel.hpp\"\n#include <Fx/Shared/Tokens.hpp>\n")
  file(WRITE ${dir}/ScreenB/BPresenter.hpp "#pragma once\n#include \"Fx/Shared/Tokens.hpp\"\n")
  file(WRITE ${dir}/ScreenB/Panels/Panel.hpp "#pragma once\n#include \"Fx/Model/ViewModel.hpp\"\n")
  # A commented-out include is no include.
  file(WRITE ${dir}/ScreenB/Panels/Panel.cpp "#include \"Fx/ScreenB/Panels/Panel.hpp\"\n// #include \"Fx/Top/main.cpp\"\n")
  file(WRITE ${dir}/Top/main.cpp
    "#include \"Fx/ScreenA/APresenter.cpp\"\n#include \"Fx/ScreenB/BPresenter.hpp\"\n#include \"Fx/ScreenB/Panels/Panel.hpp\"\n")
endfunction()

# Runs the check over <tree> with <table>; sets <rc_out>, <text_out> (its messages) and
# <stamped_out> (whether it wrote its stamp).
function(run_check tree table rc_out text_out stamped_out)
  set(stamp ${tree}.stamp)
  file(REMOVE ${stamp})
  execute_process(COMMAND ${CMAKE_COMMAND} -DLAYERS_FILE=${table} -DSOURCE_DIR=${tree} -DSTAMP=${stamp} -P ${CHECK_SCRIPT}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # The messages wrap long lines; join them so a fragment can be looked for whole.
  string(REGEX REPLACE "\n  +" " " text "${out}${err}")
  set(${rc_out} ${rc} PARENT_SCOPE)
  set(${text_out} "${text}" PARENT_SCOPE)
  if(EXISTS ${stamp})
    set(${stamped_out} TRUE PARENT_SCOPE)
  else()
    set(${stamped_out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(fail case text)
  set(failures "${failures}  ${case}: ${text}\n" PARENT_SCOPE)
endfunction()

# <case> must pass: exit 0 and the stamp written.
macro(expect_accepted case tree table)
  run_check(${tree} ${table} rc text stamped)
  if(NOT rc EQUAL 0 OR NOT stamped)
    fail("${case}" "refused a tree it should accept:\n${text}")
  endif()
endmacro()

# <case> must be refused, no stamp written, with every fragment in its messages.
macro(expect_refused case tree table)
  run_check(${tree} ${table} rc text stamped)
  if(rc EQUAL 0 OR stamped)
    fail("${case}" "accepted a tree it should refuse")
  endif()
  foreach(fragment IN ITEMS ${ARGN})
    string(FIND "${text}" "${fragment}" at)
    if(at EQUAL -1)
      fail("${case}" "the refusal does not say \"${fragment}\":\n${text}")
    endif()
  endforeach()
endmacro()

# The clean tree passes, with and without the demand that every source lie in a listed folder.
write_table(${WORK_DIR}/complete.cmake TRUE ${fixture_layers})
write_table(${WORK_DIR}/partial.cmake FALSE ${fixture_layers})
write_clean_tree(${WORK_DIR}/clean)
expect_accepted("clean tree" ${WORK_DIR}/clean ${WORK_DIR}/complete.cmake)
expect_accepted("clean tree, partial table" ${WORK_DIR}/clean ${WORK_DIR}/partial.cmake)

# Each case adds one file to a copy of the clean tree: "name|file|include|what the refusal says".
set(refused_cases
  "the model includes a screen|Model/Publishers.cpp|<Fx/ScreenA/APresenter.cpp>|Model/Publishers.cpp includes Fx/ScreenA/APresenter.cpp: Model may include no other folder"
  "the model includes a panel in a screen's folder|Model/Panels.cpp|\"Fx/ScreenB/Panels/Panel.hpp\"|Model/Panels.cpp includes Fx/ScreenB/Panels/Panel.hpp: Model may include no other folder"
  "a shared folder includes a screen|Shared/Reach.hpp|\"Fx/ScreenB/BPresenter.hpp\"|Shared/Reach.hpp includes Fx/ScreenB/BPresenter.hpp: Shared may include only Model"
  "a screen includes another screen|ScreenA/Sideways.hpp|\"Fx/ScreenB/BPresenter.hpp\"|ScreenA/Sideways.hpp includes Fx/ScreenB/BPresenter.hpp: ScreenA may include only Model Shared"
  "a panel includes its screen's folder, which it does not list|ScreenB/Panels/Up.hpp|\"Fx/ScreenB/BPresenter.hpp\"|ScreenB/Panels/Up.hpp includes Fx/ScreenB/BPresenter.hpp"
  "a screen includes the top|ScreenB/Top.hpp|  \"Fx/Top/main.cpp\"|ScreenB/Top.hpp includes Fx/Top/main.cpp"
  "a source in no listed folder|Stray/Loose.hpp|<vector>|Stray/Loose.hpp lies in no listed folder"
  "an include of a folder not listed|ScreenA/Loose.hpp|\"Fx/Stray/Loose.hpp\"|ScreenA/Loose.hpp includes Fx/Stray/Loose.hpp")
set(number 0)
foreach(entry IN LISTS refused_cases)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 case)
  list(GET fields 1 file)
  list(GET fields 2 header)
  list(GET fields 3 message)
  math(EXPR number "${number} + 1")
  set(tree ${WORK_DIR}/refused-${number})
  write_clean_tree(${tree})
  file(WRITE ${tree}/${file} "#pragma once\n#  include ${header}\n")
  expect_refused("${case}" ${tree} ${WORK_DIR}/complete.cmake "${message}" "Fixture folders include folders they do not list")
endforeach()

# A table that does not demand every source be listed leaves a folder outside it alone (the engine's).
write_clean_tree(${WORK_DIR}/stray)
file(WRITE ${WORK_DIR}/stray/Stray/Loose.hpp "#include \"Fx/Top/main.cpp\"\n")
expect_accepted("a source in no listed folder, partial table" ${WORK_DIR}/stray ${WORK_DIR}/partial.cmake)

# Lists that form a cycle are refused before any source is read, naming only the folders on it
# (Top sits above the cycle, Model below it).
write_table(${WORK_DIR}/cycle.cmake TRUE "Model|" "Shared|Model,ScreenB" "ScreenA|Shared" "ScreenB|ScreenA,Model"
  "Top|ScreenA")
expect_refused("a cycle" ${WORK_DIR}/clean ${WORK_DIR}/cycle.cmake
  "Fixture folders depend on each other in a cycle (the fixture's table):"
  "Shared -> ScreenB" "ScreenA -> Shared" "ScreenB -> ScreenA")
string(FIND "${text}" "Top ->" at)
if(NOT at EQUAL -1)
  fail("a cycle" "names Top, which only sits above the cycle:\n${text}")
endif()
string(FIND "${text}" "Model ->" at)
if(NOT at EQUAL -1)
  fail("a cycle" "names Model, which sits below the cycle:\n${text}")
endif()

write_table(${WORK_DIR}/unknown.cmake TRUE "Model|Missing" "Top|Model")
expect_refused("a folder that depends on one not listed" ${WORK_DIR}/clean ${WORK_DIR}/unknown.cmake
  "Fixture folders: Model depends on Missing, which is not listed (the fixture's table)")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "The folder-layers check misjudged:\n${failures}")
endif()
message(STATUS "The folder-layers check judged every scratch tree right")
