// Program entry (start-up order grows as the subsystems land).
#include "driver/exit.h"
#include "driver/records.h"

int main() {
  CreateSharedRecord();
  SetSharedDefaults(shared);
  CreateRootRecord();
  ShutdownAndExit(0);
}
