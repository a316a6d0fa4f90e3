#pragma once

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// One spinning child process per core, gone with the bench: the machine as busy as it gets
// while the window's figures are taken.
class BusyCores
{
public:
    void Start()
    {
        const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
        for (long c = 0; c < cores; ++c) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long spin = 0;
                for (;;) {
                    const unsigned long next = spin + 1;
                    spin = next;
                }
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
        std::printf("busy: %zu spinning processes, one per core\n", m_children.size());
    }
    ~BusyCores()
    {
        for (pid_t pid : m_children)
            ::kill(pid, SIGKILL);
        for (pid_t pid : m_children)
            ::waitpid(pid, nullptr, 0);
    }

private:
    std::vector<pid_t> m_children;
};
