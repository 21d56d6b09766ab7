# Small helpers shared by every folder: one static library per source folder,
# one GoogleTest program per test folder.

set(ZORVANE_WARNINGS -Wall -Wextra)

# zorvane_library(<name> SOURCES ... [DEPENDS ...])
function(zorvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZORVANE_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# zorvane_test(<name> LABEL unit|widget|e2e SOURCES ... [DEPENDS ...] [TIMEOUT s])
# Each test case runs in its own process with the offscreen platform and a fresh
# XDG_CONFIG_HOME (made by the shared test main), so no test sees another's files.
function(zorvane_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZORVANE_WARNINGS}
    -include ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} zorvane_testmain GTest::gtest)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
