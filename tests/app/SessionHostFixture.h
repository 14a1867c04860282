// A host of two Photoshop filters, one enabled and one disabled, as the
// tests of opening a host folder use it.
#pragma once

#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <string>

class SessionHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Host.MakeHost("Photoshp.exe", "7.0");
        PlugInOptions o;
        o.kind = "8BFM";
        o.name = "Twirl...";
        o.catg = "Distort";
        m_Host.AddPlugIn("Twirl.8bf", true, o);
        m_Host.AddPlugIn("Off.8bf", false, o);
    }
    // The host's folder without its separator, as a user names it.
    std::string Folder() const {
        std::string root = m_Host.Root();
        root.pop_back();
        return root;
    }

    HostFixture m_Host;
};
