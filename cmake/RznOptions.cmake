# One place for the compiler options of every target of the package.
function(rzn_set_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -pedantic -Wshadow)
  # GCC 12 at -O3 (Release) warns -Wrestrict inside libstdc++'s operator+(const char*, string&&)
  # ("accessing 9223372036854775810 or more bytes ... may overlap"): a false warning of that
  # compiler (GCC bug 105329), raised wherever a literal is put before a string, not a fault of
  # the code. Only that compiler is told to leave it out.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(RZN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(RZN_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# A library of the package: one folder, sources listed by the folder, headers in the folder.
function(rzn_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  rzn_set_options(${name})
endfunction()

function(rzn_program name)
  add_executable(${name} ${ARGN})
  rzn_set_options(${name})
endfunction()

# A GoogleTest program of the package, registered with CTest.
function(rzn_test name)
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARGN})
  rzn_set_options(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "RZN_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
                       ENVIRONMENT_MODIFICATION "RZN_LEDGER=set:off")  # tests keep out of the user's ledger
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt (tests and benchmarks
# keep one folder per subsystem).
function(rzn_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
