# Plays one scenario script with the game on an emptied data folder and checks how it ended.
#   cmake -DHOOFBEAT=binary -DSCRIPT=file.hbs -DDATA_DIR=folder -DEXPECT_CODE=0|1|2
#         [-DEXPECT_MESSAGE=text]            a line of stderr must start with this ("FILE:LINE: ...")
#         [-DCHECK_SCHEMA=ON -DSQLITE3=path]  progress.db must exist with the prefs table and WAL
#         -P run_scenario.cmake
cmake_minimum_required(VERSION 3.25)

foreach(v HOOFBEAT SCRIPT DATA_DIR EXPECT_CODE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "run_scenario: -D${v}= is missing")
  endif()
endforeach()

# Every run starts from a fresh data folder: no progress, no log of an earlier run.
file(REMOVE_RECURSE "${DATA_DIR}")
set(ENV{HOOFBEAT_DATA_DIR} "${DATA_DIR}")
# A sanitizer report must never pass for an expected failure: give it exit codes of its own.
set(ENV{ASAN_OPTIONS} "exitcode=86:detect_leaks=1")
set(ENV{UBSAN_OPTIONS} "exitcode=87:print_stacktrace=1")

# One seed for every run, so a scenario with wandering animals plays the same each time.
execute_process(COMMAND "${HOOFBEAT}" --headless --fast --seed 1 --script "${SCRIPT}"
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)

set(problems "")
if(NOT "${code}" STREQUAL "${EXPECT_CODE}")
  string(APPEND problems "exit code ${code}, expected ${EXPECT_CODE}\n")
endif()
if(err MATCHES "Sanitizer|runtime error:")
  string(APPEND problems "a sanitizer reported an error\n")
endif()
if(DEFINED EXPECT_MESSAGE)
  string(FIND "\n${err}" "\n${EXPECT_MESSAGE}" at)
  if(at EQUAL -1)
    string(APPEND problems "no line of stderr starts with: ${EXPECT_MESSAGE}\n")
  endif()
endif()

if(CHECK_SCHEMA AND problems STREQUAL "")
  set(db "${DATA_DIR}/progress.db")
  if(NOT EXISTS "${db}")
    string(APPEND problems "${db} was not written\n")
  elseif(NOT SQLITE3)
    string(APPEND problems "the sqlite3 tool is needed to check the store (bash scripts/setup installs it)\n")
  else()
    execute_process(COMMAND "${SQLITE3}" -batch "${db}" "PRAGMA table_info(prefs);" "PRAGMA journal_mode;"
      OUTPUT_VARIABLE schema ERROR_VARIABLE schema_err RESULT_VARIABLE schema_code)
    set(want "0|key|TEXT|0||1\n1|type|TEXT|1||0\n2|value||0||0\nwal\n")
    if(NOT schema STREQUAL want)
      string(APPEND problems "progress.db has the columns and journal mode\n${schema}${schema_err}instead of\n${want}")
    endif()
    # Only the three types may be stored.
    execute_process(COMMAND "${SQLITE3}" -batch "${db}" "INSERT INTO prefs VALUES('Probe', 'bool', 1);"
      OUTPUT_QUIET ERROR_VARIABLE insert_err RESULT_VARIABLE insert_code)
    if(insert_code EQUAL 0 OR NOT insert_err MATCHES "CHECK constraint failed")
      string(APPEND problems "progress.db accepted a value of type 'bool': ${insert_err}\n")
    endif()
  endif()
endif()

if(NOT problems STREQUAL "")
  message("---- stdout\n${out}\n---- stderr\n${err}")
  message(FATAL_ERROR "${SCRIPT}:\n${problems}")
endif()
