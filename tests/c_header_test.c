/* The public header as a C11 host sees it: it compiles, its layout checks
 * hold, and the library links and answers a call. */
#include <stdio.h>
#include <string.h>

#include "pullfile/pullfile.h"

int main(void) {
  static FixedPullData data;
  char error[PULLFILE_ERROR_TEXT_SIZE];
  strcpy(error, "stale");
  if (ReadFixedPullFile(LoadPull, "", &data, error) != 1) return 1;
  if (strcmp(error, "Filename not specified") != 0) return 2;
  if (FreeFixedPullData(&data) != 0) return 3;
  puts("ok");
  return 0;
}
