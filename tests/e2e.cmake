# End-to-end tests: the real executable, copied into a fresh folder per test, on a private
# Xvfb display with openbox, driven by xdotool. Every test starts its own server on a free
# display, so they run in parallel with everything else.
set(pm_e2e_tools Xvfb openbox xdotool xprop import)
foreach(tool IN LISTS pm_e2e_tools)
  find_program(PM_E2E_${tool} ${tool})
  if(NOT PM_E2E_${tool})
    message(STATUS "End-to-end tests left out: ${tool} not found (needed: ${pm_e2e_tools})")
    return()
  endif()
endforeach()

add_executable(E2ETest e2e/E2ETest.cpp e2e/Desktop.cpp)
target_include_directories(E2ETest PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/e2e)
target_link_libraries(E2ETest PRIVATE GTest::gtest_main pm_testsupport pm_warnings)
target_compile_definitions(E2ETest PRIVATE PAGEMEMO_EXE="$<TARGET_FILE:pagememo>")
add_dependencies(E2ETest pagememo)
gtest_discover_tests(E2ETest
  PROPERTIES RUN_SERIAL FALSE TIMEOUT 90 LABELS e2e
    ENVIRONMENT "PAGEMEMO_E2E_ARTIFACTS=${CMAKE_CURRENT_BINARY_DIR}/e2e-artifacts"
  DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
