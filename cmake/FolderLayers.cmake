# Folders as layers: a folder uses the ones below it and never one above, so a reader can tell which
# of two folders is the lower (and the engine's static libraries link in one pass). One table per
# family of folders names, for each folder, the folders of the same family it may include:
#   - the engine (Sources/CorvaneCore): each folder's CMake target lists them (corvane_core_layer,
#     called by corvane_core_module); a folder may be a sub-folder (MenuSupport/WidgetSnapshot);
#   - the app (Sources/CorvaneApp): the table in Sources/CorvaneApp/Layers.cmake (corvane_app_layer).
# Two checks hold that order:
#   - at configure time, the lists themselves must not form a cycle;
#   - at build time (a target per family: CorvaneEngineLayers, CorvaneAppLayers), no source may
#     include a header of a folder its own folder does not list.
# A file belongs to the deepest listed folder that holds it (a folder or one of its sub-folders).
#
# Run as a script (cmake -P) it performs both checks over one family:
#   cmake -DLAYERS_FILE=<table> -DSOURCE_DIR=<Sources/CorvaneCore> -DSTAMP=<file> -P FolderLayers.cmake
# The table (written at configure time) sets CORVANE_LAYERS_TITLE ("Engine folders"),
# CORVANE_LAYERS_PREFIX (the include prefix, "CorvaneCore"), CORVANE_LAYERS_WHERE (where a
# folder's list is kept), CORVANE_LAYERS_COMPLETE (every source must lie in a listed folder),
# CORVANE_LAYERS and CORVANE_LAYER_DEPENDS_<folder>.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The layer of a path relative to the family's folder ("Files/FileScanner.hpp"), or "" for none.
function(_corvane_layer_of path layers out)
  string(REPLACE "/" ";" parts "${path}")
  list(LENGTH parts count)
  set(found "")
  if(count GREATER 2)
    list(GET parts 0 first)
    list(GET parts 1 second)
    if("${first}/${second}" IN_LIST layers)
      set(found "${first}/${second}")
    endif()
  endif()
  if(found STREQUAL "" AND count GREATER 1)
    list(GET parts 0 first)
    if(first IN_LIST layers)
      set(found "${first}")
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Refuses a folder that depends on no listed folder, and a cycle among the lists
# (CORVANE_LAYERS, CORVANE_LAYER_DEPENDS_<folder>, CORVANE_LAYERS_TITLE and _WHERE as the table sets them).
function(_corvane_refuse_layer_cycle)
  set(layers ${CORVANE_LAYERS})
  foreach(layer IN LISTS layers)
    foreach(dep IN LISTS CORVANE_LAYER_DEPENDS_${layer})
      if(NOT dep IN_LIST layers)
        message(FATAL_ERROR "${CORVANE_LAYERS_TITLE}: ${layer} depends on ${dep}, which is not listed (${CORVANE_LAYERS_WHERE})")
      endif()
    endforeach()
    set(depends_${layer} ${CORVANE_LAYER_DEPENDS_${layer}})
  endforeach()

  # Peel off layers whose dependencies are all peeled off; what remains sits on a cycle or above one.
  set(remaining ${layers})
  while(remaining)
    set(blocked "")
    foreach(layer IN LISTS remaining)
      foreach(dep IN LISTS depends_${layer})
        if(dep IN_LIST remaining)
          list(APPEND blocked ${layer})
          break()
        endif()
      endforeach()
    endforeach()
    list(LENGTH remaining before)
    list(LENGTH blocked after)
    if(after EQUAL before)
      # Peel off from the top too (layers no blocked layer depends on): what is left is the cycle.
      while(TRUE)
        set(used "")
        foreach(layer IN LISTS blocked)
          foreach(dep IN LISTS depends_${layer})
            if(dep IN_LIST blocked)
              list(APPEND used ${dep})
            endif()
          endforeach()
        endforeach()
        set(kept "")
        foreach(layer IN LISTS blocked)
          if(layer IN_LIST used)
            list(APPEND kept ${layer})
          endif()
        endforeach()
        if(kept STREQUAL blocked)
          break()
        endif()
        set(blocked ${kept})
      endwhile()
      set(report "")
      foreach(layer IN LISTS blocked)
        set(inner "")
        foreach(dep IN LISTS depends_${layer})
          if(dep IN_LIST blocked)
            list(APPEND inner ${dep})
          endif()
        endforeach()
        string(REPLACE ";" " " inner "${inner}")
        string(APPEND report "  ${layer} -> ${inner}\n")
      endforeach()
      message(FATAL_ERROR "${CORVANE_LAYERS_TITLE} depend on each other in a cycle (${CORVANE_LAYERS_WHERE}):\n${report}")
    endif()
    set(remaining ${blocked})
  endwhile()
endfunction()

# The sources of a family, relative to its folder, in name order.
function(_corvane_layer_sources dir out)
  file(GLOB_RECURSE files RELATIVE ${dir} ${dir}/*.hpp ${dir}/*.cpp ${dir}/*.inl ${dir}/*.h ${dir}/*.in)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  include(${LAYERS_FILE})
  _corvane_refuse_layer_cycle()
  _corvane_layer_sources(${SOURCE_DIR} files)
  set(prefix "${CORVANE_LAYERS_PREFIX}")
  set(problems "")
  foreach(file IN LISTS files)
    _corvane_layer_of("${file}" "${CORVANE_LAYERS}" layer)
    if(layer STREQUAL "")
      if(CORVANE_LAYERS_COMPLETE)
        string(APPEND problems "  ${file} lies in no listed folder\n")
      endif()
      continue()
    endif()
    set(allowed ${CORVANE_LAYER_DEPENDS_${layer}})
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]${prefix}/")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "${prefix}/([^\">]+)")
        continue()
      endif()
      set(header "${CMAKE_MATCH_1}")
      _corvane_layer_of("${header}" "${CORVANE_LAYERS}" used)
      if(used STREQUAL layer OR used IN_LIST allowed OR (used STREQUAL "" AND NOT CORVANE_LAYERS_COMPLETE))
        continue()
      endif()
      if(allowed)
        string(REPLACE ";" " " allowed_text "${allowed}")
        set(allowed_text "only ${allowed_text}")
      else()
        set(allowed_text "no other folder")
      endif()
      string(APPEND problems "  ${file} includes ${prefix}/${header}: ${layer} may include ${allowed_text}\n")
    endforeach()
  endforeach()
  if(NOT problems STREQUAL "")
    message(FATAL_ERROR "${CORVANE_LAYERS_TITLE} include folders they do not list (${CORVANE_LAYERS_WHERE}; "
      "list a folder only if it lies below, otherwise move the shared piece down):\n${problems}")
  endif()
  file(TOUCH ${STAMP})
  return()
endif()

# corvane_layer(<FAMILY> <Folder> [DEPENDS <Folder>...])
# Records which folders of the same family the sources of <Folder> may include.
function(corvane_layer family name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY CORVANE_${family}_LAYERS ${name})
  set_property(GLOBAL PROPERTY CORVANE_${family}_LAYER_DEPENDS_${name} "${ARG_DEPENDS}")
endfunction()

# corvane_check_layers(<FAMILY> <folder> TITLE <text> PREFIX <include prefix> WHERE <text>
#                      TARGET <name> [COMPLETE] [ALL])
# Called once every folder of the family is recorded: refuses a cycle among the lists, then adds
# the build-time include check as TARGET (part of every build with ALL). COMPLETE: every source of
# the family must lie in a listed folder, and may include no header outside one.
function(corvane_check_layers family dir)
  cmake_parse_arguments(ARG "COMPLETE;ALL" "TITLE;PREFIX;WHERE;TARGET" "" ${ARGN})
  get_property(CORVANE_LAYERS GLOBAL PROPERTY CORVANE_${family}_LAYERS)
  set(CORVANE_LAYERS_TITLE "${ARG_TITLE}")
  set(CORVANE_LAYERS_WHERE "${ARG_WHERE}")
  set(content "set(CORVANE_LAYERS_TITLE \"${ARG_TITLE}\")\nset(CORVANE_LAYERS_PREFIX \"${ARG_PREFIX}\")\n")
  string(APPEND content "set(CORVANE_LAYERS_WHERE \"${ARG_WHERE}\")\nset(CORVANE_LAYERS_COMPLETE ${ARG_COMPLETE})\n")
  string(APPEND content "set(CORVANE_LAYERS \"${CORVANE_LAYERS}\")\n")
  foreach(layer IN LISTS CORVANE_LAYERS)
    get_property(CORVANE_LAYER_DEPENDS_${layer} GLOBAL PROPERTY CORVANE_${family}_LAYER_DEPENDS_${layer})
    string(APPEND content "set(CORVANE_LAYER_DEPENDS_${layer} \"${CORVANE_LAYER_DEPENDS_${layer}}\")\n")
  endforeach()
  _corvane_refuse_layer_cycle()

  string(TOLOWER ${family} folder)
  set(layers_file ${CMAKE_BINARY_DIR}/${folder}-layers/layers.cmake)
  set(stamp ${CMAKE_BINARY_DIR}/${folder}-layers/checked.stamp)
  file(CONFIGURE OUTPUT ${layers_file} CONTENT "${content}")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.hpp ${dir}/*.cpp ${dir}/*.inl ${dir}/*.h ${dir}/*.in)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYERS_FILE=${layers_file} -DSOURCE_DIR=${dir} -DSTAMP=${stamp}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${sources} ${layers_file} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Checking that ${ARG_TITLE} include only the folders they list"
    VERBATIM)
  if(ARG_ALL)
    add_custom_target(${ARG_TARGET} ALL DEPENDS ${stamp})
  else()
    add_custom_target(${ARG_TARGET} DEPENDS ${stamp})
  endif()
endfunction()
