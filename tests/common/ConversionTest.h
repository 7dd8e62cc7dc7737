#pragma once
// The set-up of the conversion tests: a source folder for one data file and a
// destination folder, on a computer five and a half hours ahead of UTC.

#include "DataFileFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

class ConversionTest : public ::testing::Test {
  protected:
    void SetUp() override { UseTimeZonePlus0530(); }

    TempDir m_sourceDir;
    TempDir m_dest;
    const std::string m_source = m_sourceDir.Prefix() + "DRVX0001.rkm";
};
