zarvon_add_test(oxygen_agent_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/GameControlServerTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/AgentAspectTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PerceptorTest.cpp
  LIBS oxygen oxygen_agent oxygen_scene)
