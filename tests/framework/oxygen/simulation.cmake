zarvon_add_test(oxygen_simulation_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SimulationServerTest.cpp
  LIBS oxygen)
