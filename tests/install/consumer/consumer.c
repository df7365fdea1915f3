/* Reads a load pull file through the installed library and prints what a
 * host would take from it: the label, the points and the first output
 * power.  Usage: consumer FILE */
#include <pullfile/pullfile.h>
#include <stdio.h>

int main(int argc, char **argv) {
  static FixedPullData pull;
  char error[PULLFILE_ERROR_TEXT_SIZE];
  if (argc != 2) {
    fprintf(stderr, "usage: consumer FILE\n");
    return 2;
  }
  if (ReadFixedPullFile(LoadPull, argv[1], &pull, error) != 0) {
    fprintf(stderr, "%s\n", error);
    return 1;
  }
  printf("label=%s\npoints=%d\npout_mW=%.1f\n", pull.label, pull.pointCount,
         pull.pointCount > 0 ? pull.points[0].pout : 0.0);
  FreeFixedPullData(&pull);
  FreeFixedPullData(&pull);
  return 0;
}
