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

# Measured under ASan on a shared 15-processor machine (load 15 to 30): "one process" is the
# binary run whole, before it was sharded; "2 cpu" is its longest test (shard) in
# `taskset -c 0,1 ctest -j2`, wall. Processor seconds are user + system. Each shard gets its share
# of COST.
#                                                                      one process    2 cpu
corvane_test_schedule_entry(CorvaneAppScreenTests SHARDS 6 TIMEOUT 300 COST 190)     # 465 s, 220 s    57 s
corvane_test_schedule_entry(CorvaneModuleRenderTests SHARDS 3 TIMEOUT 300 COST 80)   # 222 s, 100 s    47 s
corvane_test_schedule_entry(CorvaneSettingsRenderTests SHARDS 3 TIMEOUT 300 COST 70) # 223 s, 86 s     28 s
corvane_test_schedule_entry(CorvaneVellScanRenderTests SHARDS 2 TIMEOUT 300 COST 48) # 93 s, 52 s      26 s
corvane_test_schedule_entry(CorvaneSheetsRenderTests TIMEOUT 300 COST 36)            # 57 s, 37 s      35 s
corvane_test_schedule_entry(CorvaneToolsRenderTests TIMEOUT 300 COST 31)             # 63 s, 32 s      35 s
corvane_test_schedule_entry(CorvaneActivityRenderTests TIMEOUT 300 COST 27)          # 69 s, 30 s      31 s
corvane_test_schedule_entry(CorvaneDashboardRenderTests TIMEOUT 300 COST 25)         # 36 s, 26 s      24 s
corvane_test_schedule_entry(CorvaneUIRenderTests TIMEOUT 300 COST 18)                # 49 s, 23 s      19 s
corvane_test_schedule_entry(CorvaneCloudReviewRenderTests TIMEOUT 300 COST 20)       # 36 s, 21 s      21 s
corvane_test_schedule_entry(FoundationTests TIMEOUT 300 COST 36)                     # 40 s, 17 s      46 s
corvane_test_schedule_entry(ImagingTests TIMEOUT 300 COST 32)                        # 21 s, 14 s      35 s
corvane_test_schedule_entry(SafetyTests TIMEOUT 300 COST 28)                         # 14 s, 9 s       40 s
corvane_test_schedule_entry(CorvaneSettingsWindowTests TIMEOUT 300 COST 8)           # 39 s, 14 s       7 s
corvane_test_schedule_entry(CorvaneMonitorRenderTests TIMEOUT 300 COST 13)           # 36 s, 14 s      12 s
corvane_test_schedule_entry(CorvaneMenuAgentTests TIMEOUT 300 COST 10)               # 40 s, 12 s      24 s
corvane_test_schedule_entry(BenchTests SHARDS 2 TIMEOUT 300 COST 60)               # 130 s (loaded, 8 builds)
corvane_test_schedule_entry(ProtectionTests COST 12)                                 # 16 s, 12 s      21 s
corvane_test_schedule_entry(CorvaneLocalAIRenderTests COST 9)                        # 20 s, 10 s      11 s
corvane_test_schedule_entry(CorvaneCloudRenderTests COST 8)                          # 22 s, 9 s       10 s
