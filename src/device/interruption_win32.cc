#include <windows.h>

#include <atomic>

#include "device/interruption.h"

namespace {

std::atomic<bool> noted{false};
int depth = 0;  // Interruptions alive

BOOL WINAPI Note(DWORD) {
  noted = true;
  return TRUE;  // handled: the measurement stops and removes its files
}

}  // namespace

Interruption::Interruption() {
  if (depth++ > 0) return;
  noted = false;
  SetConsoleCtrlHandler(Note, TRUE);
}

Interruption::~Interruption() {
  if (--depth > 0) return;
  SetConsoleCtrlHandler(Note, FALSE);
}

bool Interruption::Requested() { return noted; }

void Interruption::EndIfRequested() {
  if (!noted || depth > 1) return;
  SetConsoleCtrlHandler(Note, FALSE);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}
