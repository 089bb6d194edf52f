zarvon_add_test(oxygen_scene_tests
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/SceneGraphTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/IslandBudgetTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/RubySceneImporterTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/NaoModelTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/FieldSceneTest.cpp
  LIBS oxygen_scene oxygen_agent salt_test_support)
