#include <gtest/gtest.h>

#include "platform/apartment.h"

int main(int argc, char** argv) {
  kestrune::platform::ComApartment apartment;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
