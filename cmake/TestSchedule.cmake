# How ctest runs each test binary: its time-out, and for a binary whose cases would hold one
# processor for minutes, the number of shards that spread its cases over the processors (each
# shard a process of its own; see corvane_register_test in cmake/Corvane.cmake).
#
# CI runs on two processors under AddressSanitizer, with 90 minutes for the whole job: no shard may
# take more than about two minutes there, and each time-out stands well above the measured time, so
# a loaded machine does not fail a change that broke nothing while a hang still ends the run.
# Refresh a binary's line when its cases grow: `ctest --test-dir build/test -R <name> -j2` and
# `/usr/bin/time -v` on the binary give its wall and processor time.

# A binary not listed: one process, two minutes (each took under 20 processor-seconds).
set(CORVANE_TEST_DEFAULT_TIMEOUT 120)

# corvane_test_schedule_entry(<name> [SHARDS <n>] [TIMEOUT <seconds>] [COST <seconds>])
# COST is the binary's processor time: ctest starts the costliest tests first, so on two processors
# the run does not end waiting for one long test started last.
macro(corvane_test_schedule_entry name)
  set(CORVANE_TEST_SCHEDULE_${name} ${ARGN})
endmacro()

# Sets <shards_out>, <timeout_out> and <cost_out> (per shard) for the test binary <name>.
function(corvane_test_schedule name shards_out timeout_out cost_out)
  cmake_parse_arguments(ARG "" "SHARDS;TIMEOUT;COST" "" ${CORVANE_TEST_SCHEDULE_${name}})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${CORVANE_TEST_DEFAULT_TIMEOUT})
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  math(EXPR cost "${ARG_COST} / ${ARG_SHARDS}")
  set(${shards_out} ${ARG_SHARDS} PARENT_SCOPE)
  set(${timeout_out} ${ARG_TIMEOUT} PARENT_SCOPE)
  set(${cost_out} ${cost} PARENT_SCOPE)
endfunction()

# Measured per binary in one process under ASan on a shared 15-processor machine at a load of 20
# to 30 (so each test had about half a processor): wall and processor seconds (user + system).
# Sharded binaries: the figure is the whole binary's; each shard gets its share as its COST.
corvane_test_schedule_entry(CorvaneAppScreenTests SHARDS 6 TIMEOUT 300 COST 220)          # 465 s wall, 220 s
corvane_test_schedule_entry(CorvaneModuleRenderTests SHARDS 3 TIMEOUT 300 COST 100)       # 222 s wall, 100 s
corvane_test_schedule_entry(CorvaneSettingsRenderTests SHARDS 3 TIMEOUT 300 COST 86)      # 223 s wall, 86 s
corvane_test_schedule_entry(CorvaneVellScanRenderTests SHARDS 2 TIMEOUT 300 COST 52)      # 93 s wall, 52 s
corvane_test_schedule_entry(CorvaneSheetsRenderTests TIMEOUT 300 COST 37)                 # 57 s wall, 37 s
corvane_test_schedule_entry(CorvaneToolsRenderTests TIMEOUT 300 COST 32)                  # 63 s wall, 32 s
corvane_test_schedule_entry(CorvaneActivityRenderTests TIMEOUT 300 COST 30)               # 69 s wall, 30 s
corvane_test_schedule_entry(CorvaneDashboardRenderTests TIMEOUT 300 COST 26)              # 36 s wall, 26 s
corvane_test_schedule_entry(CorvaneUIRenderTests TIMEOUT 300 COST 23)                     # 49 s wall, 23 s
corvane_test_schedule_entry(CorvaneCloudReviewRenderTests TIMEOUT 300 COST 21)            # 36 s wall, 21 s
corvane_test_schedule_entry(FoundationTests TIMEOUT 300 COST 17)                          # 40 s wall, 17 s
corvane_test_schedule_entry(CorvaneSettingsWindowTests TIMEOUT 300 COST 14)               # 39 s wall, 14 s
corvane_test_schedule_entry(CorvaneMonitorRenderTests TIMEOUT 300 COST 14)                # 36 s wall, 14 s
corvane_test_schedule_entry(ImagingTests TIMEOUT 300 COST 14)                             # 21 s wall, 14 s
corvane_test_schedule_entry(CorvaneMenuAgentTests TIMEOUT 300 COST 12)                    # 40 s wall, 12 s
corvane_test_schedule_entry(CorvaneLocalAIRenderTests COST 10)                            # 20 s wall, 10 s
corvane_test_schedule_entry(CorvaneCloudRenderTests COST 9)                               # 22 s wall, 9 s
corvane_test_schedule_entry(SafetyTests COST 9)                                           # 14 s wall, 9 s
