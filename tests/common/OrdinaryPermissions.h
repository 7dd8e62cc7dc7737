#pragma once
// Root lists every folder whatever its permissions: its capabilities
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH let it. While an OrdinaryPermissions
// lives, the calling thread does without those two (in its effective set only,
// so they come back after), and a folder it may not read cannot be listed, as
// for an ordinary user. Other threads keep theirs.

#include <dirent.h>
#include <linux/capability.h>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

class OrdinaryPermissions {
  public:
    OrdinaryPermissions() {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~OrdinaryPermissions() {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    OrdinaryPermissions(const OrdinaryPermissions&) = delete;
    OrdinaryPermissions& operator=(const OrdinaryPermissions&) = delete;

    // folder (made unreadable by the test) cannot be listed now: else the
    // test cannot show what it is about and should say so.
    static bool Refused(const std::string& folder) {
        DIR* dir = ::opendir(folder.c_str());
        if (dir)
            ::closedir(dir);
        return dir == nullptr;
    }

  private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};
