# Shared helpers for the per-folder targets.

# Every target gets the same warnings.
function(perchline_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(PERCHLINE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 reports impossible overlaps in inlined std::string copies at -O2/-O3
  # (a known false positive of -Wrestrict, fixed in GCC 13).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# Tests build their case tables from nested aggregates, on which GCC 12's
# optimiser reports -Wmaybe-uninitialized falsely (fixed in GCC 13); the
# game's own code keeps the warning.
function(perchline_test_warnings target)
  perchline_warnings(${target})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# A static library made of every .cpp in a folder of src/ and its subfolders
# (one subfolder per concern), but for the subfolders named in EXCLUDE, which
# are libraries of their own.
# perchline_library(NAME puzzle DIR puzzle EXCLUDE model DEPS ...)
function(perchline_library)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/*.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/${excluded}/")
  endforeach()
  if(NOT sources)
    # A folder that has only headers so far.
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  perchline_warnings(${ARG_NAME})
endfunction()

# Test executables for a folder of tests/ and its subfolders: <name>_tests from
# *_test.cpp and, when present, <name>_threads_tests from *_threads_test.cpp,
# labelled "threads" so the tsan preset can run just those.
# EXCLUDE names subfolders that have test programs of their own.
function(perchline_tests)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*_test.cpp")
  file(GLOB_RECURSE threaded CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*_threads_test.cpp")
  file(GLOB_RECURSE support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/support/*.cpp")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    foreach(list all threaded support)
      list(FILTER ${list} EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/${excluded}/")
    endforeach()
  endforeach()
  set(plain ${all})
  if(threaded)
    list(REMOVE_ITEM plain ${threaded})
  endif()
  if(plain)
    add_executable(${ARG_NAME}_tests ${plain} ${support})
    target_link_libraries(${ARG_NAME}_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${ARG_NAME}_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${ARG_NAME}_tests PRIVATE
      PERCHLINE_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources"
      PERCHLINE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/fixtures")
    perchline_test_warnings(${ARG_NAME}_tests)
    gtest_discover_tests(${ARG_NAME}_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES LABELS "${ARG_NAME}" ENVIRONMENT "PERCHLINE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
      ENVIRONMENT_MODIFICATION "PERCHLINE_COUNTRY_LOOKUP_URL=set:")
  endif()
  if(threaded)
    add_executable(${ARG_NAME}_threads_tests ${threaded} ${support})
    target_link_libraries(${ARG_NAME}_threads_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${ARG_NAME}_threads_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${ARG_NAME}_threads_tests PRIVATE
      PERCHLINE_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources"
      PERCHLINE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/fixtures")
    perchline_test_warnings(${ARG_NAME}_threads_tests)
    if(NOT TARGET all_threads_tests)
      add_custom_target(all_threads_tests)
    endif()
    add_dependencies(all_threads_tests ${ARG_NAME}_threads_tests)
    gtest_discover_tests(${ARG_NAME}_threads_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES LABELS "threads;${ARG_NAME}" ENVIRONMENT "PERCHLINE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp"
      ENVIRONMENT_MODIFICATION "PERCHLINE_COUNTRY_LOOKUP_URL=set:")
  endif()
endfunction()

option(PERCHLINE_FUZZ "Build the libFuzzer programs (the fuzz preset, clang only)" OFF)

# A fuzz target: SOURCES define LLVMFuzzerTestOneInput, and its seed inputs
# live in tests/fuzz/corpus/<NAME>/.
#   perchline_fuzz(NAME level_config SOURCES level_config_fuzz.cpp ... DEPS ...)
# Every build gets <NAME>_fuzz_replay, a ctest that runs each seed and a few
# thousand fixed mutations of them through the target, so any compiler and
# sanitizer build keeps the target honest. The fuzz preset (PERCHLINE_FUZZ)
# also builds the libFuzzer program build/fuzz/fuzzers/<NAME>, part of the
# target all_fuzz_targets.
function(perchline_fuzz)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  set(corpus "${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${ARG_NAME}")
  set(replay ${ARG_NAME}_fuzz_replay)
  add_executable(${replay} "${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp" ${ARG_SOURCES})
  target_include_directories(${replay} PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${replay} PRIVATE ${ARG_DEPS})
  perchline_warnings(${replay})
  add_test(NAME ${replay} COMMAND ${replay} "${corpus}")
  set_tests_properties(${replay} PROPERTIES LABELS "fuzz")
  if(PERCHLINE_FUZZ)
    if(NOT TARGET all_fuzz_targets)
      add_custom_target(all_fuzz_targets)
    endif()
    add_executable(${ARG_NAME}_fuzz ${ARG_SOURCES})
    target_include_directories(${ARG_NAME}_fuzz PRIVATE "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${ARG_NAME}_fuzz PRIVATE ${ARG_DEPS})
    target_link_options(${ARG_NAME}_fuzz PRIVATE -fsanitize=fuzzer)
    set_target_properties(${ARG_NAME}_fuzz PROPERTIES
      OUTPUT_NAME ${ARG_NAME}
      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzzers")
    perchline_warnings(${ARG_NAME}_fuzz)
    add_dependencies(all_fuzz_targets ${ARG_NAME}_fuzz)
  endif()
endfunction()
