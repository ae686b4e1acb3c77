# Warnings and sanitizers applied to every target of ours through pimoro_options().
add_library(pimoro_options INTERFACE)
target_compile_options(pimoro_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wundef
  -Wdouble-promotion)
if(PIMORO_WERROR)
  target_compile_options(pimoro_options INTERFACE -Werror)
  # GCC 12 at -O3 reports std::string copies it inlined as overlapping; a known false alarm.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(pimoro_options INTERFACE -Wno-error=restrict)
  endif()
endif()
if(PIMORO_SANITIZE)
  target_compile_options(pimoro_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(pimoro_options INTERFACE -fsanitize=address,undefined)
endif()

if(PIMORO_TSAN)
  target_compile_options(pimoro_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(pimoro_options INTERFACE -fsanitize=thread)
endif()

# add_unit_test(name source...): a GoogleTest binary linked to the given libraries, run by ctest.
function(add_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main pimoro_options)
  # A test that waits on threads or a child fails fast rather than hanging on a lost wake-up; the
  # sanitizers run the same test several times slower.
  set(timeout 30)
  if(PIMORO_SANITIZE OR PIMORO_TSAN)
    set(timeout 120)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
                       PROPERTIES TIMEOUT ${timeout})
endfunction()
