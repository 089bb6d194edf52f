# Agents in the scene: game control, agent aspects, perceptors and effectors.
add_library(oxygen_agent
  ${CMAKE_CURRENT_SOURCE_DIR}/AccelerometerPerceptor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AgentAspect.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ForceResistancePerceptor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/GameControlServer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/GyroRatePerceptor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/HingeEffector.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/HingePerceptor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/TimePerceptor.cpp)
target_link_libraries(oxygen_agent PUBLIC oxygen_scene oxygen_parser oxygen_simulation)
