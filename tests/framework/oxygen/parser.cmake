zarvon_add_test(oxygen_parser_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PredicateTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SexpParserTest.cpp
  LIBS oxygen_parser test_support)
