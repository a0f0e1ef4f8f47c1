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

# A static library made of every .cpp in a folder of src/ (no subfolders).
# perchline_library(NAME engine DIR platform/engine DEPS ...)
function(perchline_library)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/*.cpp")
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

# Test executables for a folder of tests/: <name>_tests from *_test.cpp and,
# when present, <name>_threads_tests from *_threads_test.cpp, labelled "threads"
# so the tsan preset can run just those.
function(perchline_tests)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*_test.cpp")
  file(GLOB threaded CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*_threads_test.cpp")
  file(GLOB support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/support/*.cpp")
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
    perchline_warnings(${ARG_NAME}_tests)
    gtest_discover_tests(${ARG_NAME}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${ARG_NAME}" ENVIRONMENT "PERCHLINE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  endif()
  if(threaded)
    add_executable(${ARG_NAME}_threads_tests ${threaded} ${support})
    target_link_libraries(${ARG_NAME}_threads_tests PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${ARG_NAME}_threads_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_definitions(${ARG_NAME}_threads_tests PRIVATE
      PERCHLINE_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources"
      PERCHLINE_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/fixtures")
    perchline_warnings(${ARG_NAME}_threads_tests)
    if(NOT TARGET all_threads_tests)
      add_custom_target(all_threads_tests)
    endif()
    add_dependencies(all_threads_tests ${ARG_NAME}_threads_tests)
    gtest_discover_tests(${ARG_NAME}_threads_tests DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "threads;${ARG_NAME}" ENVIRONMENT "PERCHLINE_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
  endif()
endfunction()
