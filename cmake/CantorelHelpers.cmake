# SPDX-License-Identifier: GPL-3.0-or-later
# cantorel_add_test(NAME sources... [LIBS libs...])
# Builds one QtTest program and registers it with CTest. Tests run offscreen,
# with SDL's dummy audio driver, each in a temporary program folder of its own.
function(cantorel_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE cantorel_testsupport ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${name} cantorel_resour)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy;CANTOREL_BIN_DIR=${CANTOREL_BIN_DIR}"
    TIMEOUT 600)
endfunction()
