# The short fuzz run of CTest (fuzz_workbook_short): a fresh corpus, a fixed
# seed and a fixed number of runs, so that every run of the suite fuzzes the
# same inputs and a finding is a fault of the change, never chance.
#   cmake -DFUZZER=... -DWORK=... -DRUNS=... -DSECONDS=... -DSEEDS=... -DFIXTURES=... -P run_short.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -seed=1 -runs=${RUNS} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2560
    -print_final_stats=1 -artifact_prefix=${WORK}/ ${WORK}/corpus ${SEEDS} ${FIXTURES}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The fuzzer found a fault of the reader (exit ${result}); the input is in ${WORK}")
endif()
