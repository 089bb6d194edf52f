# Scene graph, physics (ODE) and scene import.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ODE REQUIRED IMPORTED_TARGET ode)

add_library(oxygen_scene
  ${CMAKE_CURRENT_SOURCE_DIR}/Ball.h
  ${CMAKE_CURRENT_SOURCE_DIR}/Body.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BoxCollider.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CapsuleCollider.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Collider.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FieldLine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/HingeJoint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/IslandBudget.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Joint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PhysicsError.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PlaneCollider.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/RsgParser.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/RubySceneImporter.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Scene.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SceneClasses.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Space.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SphereCollider.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Transform.cpp)
target_link_libraries(oxygen_scene PUBLIC oxygen_simulation zeitgeist salt PkgConfig::ODE)
