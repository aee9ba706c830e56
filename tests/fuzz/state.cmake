# The state file's restore on arbitrary records, with the models the main
# window sets up (the test helpers of the image and state suites).
brisel_fuzz_target(state_fuzz state_fuzz.cpp)
target_include_directories(state_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
