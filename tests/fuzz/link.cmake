# The frame receiver, the "Data" payload decoder and the simulated device's
# receiver (its sources built in, as the fuzz build has no tools).
brisel_fuzz_target(link_frame_fuzz
  link_frame_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/tools/devsim/chipmemory.cpp
  ${CMAKE_SOURCE_DIR}/tools/devsim/devicesimulator.cpp
  ${CMAKE_SOURCE_DIR}/tools/devsim/devsimoptions.cpp
  ${CMAKE_SOURCE_DIR}/tools/devsim/simulatedserialport.cpp
)
target_include_directories(link_frame_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tools/devsim)
