add_library(oxygen_simulation
  ${CMAKE_CURRENT_SOURCE_DIR}/SimControlNode.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SimulationServer.cpp)
target_link_libraries(oxygen_simulation PUBLIC zeitgeist)
