add_library(oxygen_parser
  ${CMAKE_CURRENT_SOURCE_DIR}/Predicate.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PredicateList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/BaseParser.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SexpParser.cpp)
target_link_libraries(oxygen_parser PUBLIC zeitgeist)
