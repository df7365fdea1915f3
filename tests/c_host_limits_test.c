/* A C host that knows only the public header: it edits the robustness
 * fixtures and reads them back through the exports.  Every count a reader
 * takes into a 16-bit field, written as each of several values beyond the
 * field, must fail with the path, the count as written and its limit, and
 * leave no array hung from the record; the range's own values do not get
 * that refusal.  Negative wave data counts, huge phases, a label after a
 * NUL, and reads under each rounding mode complete the host's view.
 * Arguments: the fixtures folder, a folder for the edited files. */
#include <fenv.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pullfile/pullfile.h"

/* Each test but the rounding one writes an edited fixture or a whole small file to the one scratch
   path, reads it through an exported function, and checks the result, the message and what the
   record holds. The records are static and reused, so a release follows each read before the same
   record is filled again. The rounding test folds complete reads into digests and compares them
   between modes. A failed CHECK adds to this count and lets the run go on; main sets the two paths
   before the first test and turns the count into the exit status. */
static int failures = 0;

/* The do/while (0) makes the macro one statement, so it can stand unbraced before an else. The
   condition is evaluated once, and the message arguments only when it fails. */
#define CHECK(condition, ...)       \
  do {                              \
    if (!(condition)) {             \
      ++failures;                   \
      fprintf(stderr, "FAIL: ");    \
      fprintf(stderr, __VA_ARGS__); \
      fputc('\n', stderr);          \
    }                               \
  } while (0)

static const char *fixtures;
/* Both the file that the tests overwrite in turn and the path that a refusal's message must
   contain. It is set in main, before any test runs. */
static char scratch[4096];

/* --- Files ------------------------------------------------------------ */

static char *ReadText(const char *name) {
  char path[4096];
  snprintf(path, sizeof path, "%s/robustness/%s", fixtures, name);
  FILE *file = fopen(path, "rb");
  if (file == NULL) return NULL;
  /* The size comes from seeking to the end, which is why the file is opened in binary: the offset
     is then a count of bytes, with no line end translation. */
  fseek(file, 0, SEEK_END);
  long size = ftell(file);
  fseek(file, 0, SEEK_SET);
  char *text = malloc((size_t)size + 1);
  size_t got = fread(text, 1, (size_t)size, file);
  /* The terminator goes after the bytes that were really read, so a short read still gives a
     proper string for strstr and strlen; malloc asked for one byte more to hold it. */
  text[got] = '\0';
  fclose(file);
  return text;
}

/* Takes a size instead of measuring the text, because one test writes a file with a NUL inside it.
   Mode "wb" replaces what the previous case left and keeps each newline as one byte. */
static void WriteFile(const char *path, const char *text, size_t size) {
  FILE *file = fopen(path, "wb");
  fwrite(text, 1, size, file);
  fclose(file);
}

/* Writes the fixture with its first `from` replaced by `to`; 0 when the
 * fixture lacks `from`. */
static int WriteEdited(const char *path, const char *fixture, const char *from, const char *to) {
  char *text = ReadText(fixture);
  /* A fixture that cannot be opened and one that lacks the text both end with a null pointer here
     and so return 0; free accepts the null text of the first case. */
  char *at = text ? strstr(text, from) : NULL;
  if (at == NULL) {
    free(text);
    return 0;
  }
  size_t head = (size_t)(at - text), fromSize = strlen(from), toSize = strlen(to);
  /* For "positions: 3" replaced by "positions: 32768", fromSize is 12 and toSize 16, so the edited
     text is four bytes longer and the tail starts right after the old count. */
  size_t tail = strlen(at + fromSize);
  char *edited = malloc(head + toSize + tail + 1);
  memcpy(edited, text, head);
  memcpy(edited + head, to, toSize);
  /* Copies the tail with its terminator; the write below leaves that terminator out of the file. */
  memcpy(edited + head + toSize, at + fromSize, tail + 1);
  WriteFile(path, edited, head + toSize + tail);
  free(edited);
  free(text);
  return 1;
}

/* --- Reads ------------------------------------------------------------ */

typedef enum Reader { kFixed, kPower, kBias, kTone, kPlan } Reader;

/* Every record a read may fill; only the one of the reader is used. */
typedef struct Records {
  FixedPullData fixed;
  PowerSweepData power;
  BiasSweepData bias;
  ToneSweepData tone;
  SweepPlanData plan;
  SweepPlanDataOld old;
  /* Filled by the plan read alone; it tells which of the two plan records above holds the result. */
  int32_t layout;
} Records;

/* The sweep records hold their points in place, so the wave pointers are what can hang from them.
   Callers pass the array's full capacity and not the record's point count, so that a pointer
   beyond the count is found too. */
static int WavesHeld(const MeasuredPoint *points, int count) {
  for (int i = 0; i < count; ++i) {
    if (points[i].lsna.waves != NULL) return 1;
  }
  return 0;
}

/* Looks at both plan records, since one read is given both and either may be filled. The per-level
   and per-tuner pointers are tested one by one, as a read that fails midway could leave only some
   of them set. */
static int PlanHeld(const SweepPlanData *plan, const SweepPlanDataOld *old) {
  int held = plan->frequencies != NULL || plan->points != NULL || old->frequencies != NULL ||
             old->biasValues != NULL || old->powerValues != NULL;
  for (int j = 0; j < PULLFILE_SWEEP_LEVELS; ++j) held |= plan->stepCounts[j] != NULL;
  for (int t = 0; t < PULLFILE_TUNERS; ++t) {
    held |= old->stateCounts[t] != NULL || old->pointCounts[t] != NULL || old->points[t] != NULL;
  }
  return held;
}

/* Reads path; *held tells whether an array hangs from the record. */
static int Read(Reader reader, int pullKind, const char *path, Records *r, char *message,
                int *held) {
  int result = 0;
  switch (reader) {
    case kFixed:
      /* The only reader that takes pullKind; the others ignore it, and their table rows pass 0. */
      result = ReadFixedPullFile(pullKind, path, &r->fixed, message);
      *held = r->fixed.points != NULL;
      break;
    case kPower:
      result = ReadPowerSweepFile(path, &r->power, message);
      *held = WavesHeld(r->power.points, PULLFILE_SWEEP_POINTS);
      break;
    case kBias:
      result = ReadBiasSweepFile(path, &r->bias, message);
      *held = WavesHeld(r->bias.points, PULLFILE_BIAS_POINTS);
      break;
    case kTone:
      result = ReadToneSweepFile(path, &r->tone, message);
      *held = WavesHeld(r->tone.points, PULLFILE_SWEEP_POINTS);
      break;
    case kPlan:
      result = ReadSweepPlanFile(path, &r->plan, &r->old, &r->layout, message);
      *held = PlanHeld(&r->plan, &r->old);
      break;
  }
  return result;
}

/* Also called after failed reads, so that the static record is ready for the next case. For a plan
   both records are freed, whichever layout the file had. */
static void Release(Reader reader, Records *r) {
  switch (reader) {
    case kFixed:
      FreeFixedPullData(&r->fixed);
      break;
    case kPower:
      FreePowerSweepData(&r->power);
      break;
    case kBias:
      FreeBiasSweepData(&r->bias);
      break;
    case kTone:
      FreeToneSweepData(&r->tone);
      break;
    case kPlan:
      FreeSweepPlanData(&r->plan);
      FreeSweepPlanDataOld(&r->old);
      break;
  }
}

/* --- Counts beyond their fields --------------------------------------- */

/* One count of one reader: `line` is the fixture's text with "%s" where
 * the count stands, `original` the same text as the fixture has it. */
typedef struct CountCase {
  Reader reader;
  int pullKind;
  const char *fixture;
  const char *original;
  /* Used as the snprintf format, so it must hold exactly one %s and no other conversion. */
  const char *line;
  const char *what; /* the count's name in the message */
} CountCase;

/* WriteEdited replaces the first match only, so each original carries enough of its line to pick
   out one count. A line with two counts has two rows: "2.000 2 2" becomes "2.000 32768 2" in one
   and "2.000 2 32768" in the other. The colon or equals sign also matters, as it separates
   "harmonics: 1" from "harmonics = 1" within one fixture. */
static const CountCase kCounts[] = {
    {kFixed, LoadPull, "load_pull_lsna.txt", "positions: 3", "positions: %s", "positions"},
    {kFixed, LoadPull, "load_pull_lsna.txt", "harmonics: 1", "harmonics: %s", "harmonics"},
    {kFixed, LoadPull, "load_pull_lsna.txt", "User params = 1", "User params = %s",
     "user parameters"},
    {kFixed, LoadPull, "load_pull_lsna.txt", "pairs = 1", "pairs = %s", "LSNA pairs"},
    {kFixed, LoadPull, "load_pull_lsna.txt", "harmonics = 1", "harmonics = %s", "LSNA harmonics"},
    {kFixed, LoadPull, "load_pull_lsna.txt", "sidebands = 1", "sidebands = %s", "LSNA sidebands"},
    {kFixed, SourcePull, "source_pull_lsna.txt", "positions: 3", "positions: %s", "positions"},
    {kFixed, Load2ndHarmonicPull, "load2_pull_lsna.txt", "positions: 3", "positions: %s",
     "positions"},
    {kFixed, Load3rdHarmonicPull, "load3_pull_lsna.txt", "harmonics: 1", "harmonics: %s",
     "harmonics"},
    {kFixed, Source2ndHarmonicPull, "source2_pull_lsna.txt", "User params = 1", "User params = %s",
     "user parameters"},
    {kFixed, Source3rdHarmonicPull, "source3_pull_lsna.txt", "pairs = 1", "pairs = %s",
     "LSNA pairs"},
    {kPower, 0, "swept_power_single.txt", "(dBm):     0.0 10.0 3", "(dBm):     0.0 10.0 %s",
     "points"},
    {kPower, 0, "swept_power_single.txt", "User 1", "User %s", "user parameters"},
    {kPower, 0, "swept_power_multi_lsna.txt", "0.0 10.0 3", "0.0 10.0 %s", "points"},
    {kPower, 0, "swept_power_multi_lsna.txt", "sweeps: 2", "sweeps: %s", "sweeps"},
    {kPower, 0, "swept_power_multi_lsna.txt", "pts =  3", "pts =  %s", "points"},
    {kPower, 0, "swept_power_multi_lsna.txt", "User 1", "User %s", "user parameters"},
    {kPower, 0, "swept_power_multi_lsna.txt", "pairs = 1", "pairs = %s", "LSNA pairs"},
    {kPower, 0, "swept_power_multi_lsna.txt", "harmonics = 1", "harmonics = %s", "LSNA harmonics"},
    {kPower, 0, "swept_power_multi_lsna.txt", "sidebands = 1", "sidebands = %s", "LSNA sidebands"},
    {kBias, 0, "bias_sweep_lsna.txt", "Swept V_in, 3", "Swept V_in, %s", "points"},
    {kBias, 0, "bias_sweep_lsna.txt", "User params = 1", "User params = %s", "user parameters"},
    {kBias, 0, "bias_sweep_lsna.txt", "pairs = 1", "pairs = %s", "LSNA pairs"},
    {kBias, 0, "bias_sweep_lsna.txt", "harmonics = 1", "harmonics = %s", "LSNA harmonics"},
    {kBias, 0, "bias_sweep_lsna.txt", "sidebands = 1", "sidebands = %s", "LSNA sidebands"},
    {kTone, 0, "tone_sweep_lsna.txt", "Points = 3", "Points = %s", "points"},
    {kTone, 0, "tone_sweep_lsna.txt", "User params = 1", "User params = %s", "user parameters"},
    {kTone, 0, "tone_sweep_lsna.txt", "pairs = 1", "pairs = %s", "LSNA pairs"},
    {kTone, 0, "tone_sweep_lsna.txt", "harmonics = 1", "harmonics = %s", "LSNA harmonics"},
    {kTone, 0, "tone_sweep_lsna.txt", "sidebands = 1", "sidebands = %s", "LSNA sidebands"},
    {kPlan, 0, "sweep_plan_lsna.txt", "frequencies = 2", "frequencies = %s", "frequencies"},
    {kPlan, 0, "sweep_plan_lsna.txt", "sweeps = 2", "sweeps = %s", "sweep variables"},
    {kPlan, 0, "sweep_plan_lsna.txt", "2.000 2 2", "2.000 %s 2", "steps"},
    {kPlan, 0, "sweep_plan_lsna.txt", "2.000 2 2", "2.000 2 %s", "steps"},
    {kPlan, 0, "sweep_plan_lsna.txt", "2.100 3 1", "2.100 3 %s", "steps"},
    {kPlan, 0, "sweep_plan_lsna.txt", "User params = 1", "User params = %s", "user parameters"},
    {kPlan, 0, "sweep_plan_lsna.txt", "source = 1", "source = %s", "source gamma pairs"},
    {kPlan, 0, "sweep_plan_lsna.txt", "load = 1", "load = %s", "load gamma pairs"},
    {kPlan, 0, "sweep_plan_lsna.txt", "pairs = 1", "pairs = %s", "LSNA pairs"},
    {kPlan, 0, "sweep_plan_lsna.txt", "harmonics = 1", "harmonics = %s", "LSNA harmonics"},
    {kPlan, 0, "sweep_plan_lsna.txt", "sidebands = 1", "sidebands = %s", "LSNA sidebands"},
    {kPlan, 0, "sweep_plan_older_lsna.txt", "Frequencies, 1", "Frequencies, %s", "frequencies"},
    {kPlan, 0, "sweep_plan_older_lsna.txt", "2.140, 2", "2.140, %s", "states"},
    {kPlan, 0, "sweep_plan_older_lsna.txt", "-2.3, 2", "-2.3, %s", "bias values"},
    {kPlan, 0, "sweep_plan_older_lsna.txt", "10.0, 3", "10.0, %s", "power values"},
    {kPlan, 0, "sweep_plan_older_lsna.txt", "User 1", "User %s", "user parameters"},
    {kPlan, 0, "sweep_plan_older_lsna.txt", "Points = 2", "Points = %s", "points"},
    {kPlan, 0, "sweep_plan_older_lsna.txt", "pairs = 1", "pairs = %s", "LSNA pairs"},
    {kPlan, 0, "sweep_plan_older_lsna.txt", "harmonics = 1", "harmonics = %s", "LSNA harmonics"},
    {kPlan, 0, "sweep_plan_older_lsna.txt", "sidebands = 1", "sidebands = %s", "LSNA sidebands"},
    {kPlan, 0, "swept_power_multi.txt", "0.0 10.0 3", "0.0 10.0 %s", "drive levels"},
    {kPlan, 0, "swept_power_multi.txt", "sweeps: 2", "sweeps: %s", "sweeps"},
    {kPlan, 0, "swept_power_multi.txt", "pts =  3", "pts =  %s", "points"},
    {kPlan, 0, "swept_power_multi.txt", "User 1", "User %s", "user parameters"},
};

/* 32768 and -32769 lie one step outside the 16-bit range. The others would look harmless if merely
   cut to 16 bits: 65536 would become 0, 65537 would become 1 and 70000 would become 4464, so a
   reader that checks after narrowing would accept some of them. */
static const char *const kBeyond[] = {"32768", "65536", "65537", "70000", "-32769"};

static void OutOfRangeCountsAreRefused(void) {
  static Records r;
  char message[PULLFILE_ERROR_TEXT_SIZE], line[128], expected[160];
  for (size_t c = 0; c < sizeof kCounts / sizeof kCounts[0]; ++c) {
    const CountCase *k = &kCounts[c];
    for (size_t v = 0; v < sizeof kBeyond / sizeof kBeyond[0]; ++v) {
      snprintf(line, sizeof line, k->line, kBeyond[v]);
      if (!WriteEdited(scratch, k->fixture, k->original, line)) {
        CHECK(0, "%s: no '%s'", k->fixture, k->original);
        /* Nothing was written, so the scratch file still holds an earlier case, and reading it
           would judge the wrong text. */
        continue;
      }
      /* Builds ": 70000 points, at most " or ": -32769 points, at least -32768". The upper limit's
         number is left out because a reader may name its own smaller capacity there, while the
         lower limit is the field's own. */
      snprintf(expected, sizeof expected, ": %s %s, at %s", kBeyond[v], k->what,
               kBeyond[v][0] == '-' ? "least -32768" : "most ");
      int held = 0;
      int result = Read(k->reader, k->pullKind, scratch, &r, message, &held);
      CHECK(result == 1, "%s '%s': result %d", k->fixture, line, result);
      /* The path and the rest are searched for separately, so the check does not fix what else the
         message says before the path or after the limit. */
      CHECK(strstr(message, scratch) != NULL && strstr(message, expected) != NULL,
            "%s '%s': message \"%s\"", k->fixture, line, message);
      /* Must come before the release, which would hide an array that the failed read left behind. */
      CHECK(!held, "%s '%s': arrays held after the failed read", k->fixture, line);
      Release(k->reader, &r);
    }
  }
}

/* The range's own values never get the field's refusal: 32767 still
 * converts (a reader may refuse it as beyond its own capacity), and so do 0
 * and -1 (a count of none). */
static void CountsWithinTheRangeAreNotRefused(void) {
  static Records r;
  /* Both ends of the 16-bit range, and the two values at which a count means none. */
  static const char *const kWithin[] = {"32767", "0", "-1", "-32768"};
  char message[PULLFILE_ERROR_TEXT_SIZE], line[128];
  for (size_t c = 0; c < sizeof kCounts / sizeof kCounts[0]; ++c) {
    const CountCase *k = &kCounts[c];
    for (size_t v = 0; v < sizeof kWithin / sizeof kWithin[0]; ++v) {
      snprintf(line, sizeof line, k->line, kWithin[v]);
      /* Skipped without a report, because OutOfRangeCountsAreRefused runs first over the same
         table and has already counted the missing text as a failure. */
      if (!WriteEdited(scratch, k->fixture, k->original, line)) continue;
      int held = 0;
      /* The result is ignored on purpose: a read may still fail here, for instance because 32767
         points exceed a capacity. Only the wording of the message is judged. */
      Read(k->reader, k->pullKind, scratch, &r, message, &held);
      CHECK(strstr(message, "at most 32767") == NULL && strstr(message, "at least") == NULL,
            "%s '%s': refused \"%s\"", k->fixture, line, message);
      Release(k->reader, &r);
    }
  }
}

/* --- Wave data counts below zero -------------------------------------- */

static void NegativeWaveDataCountsHoldNothing(void) {
  static Records r;
  /* These counts fit in 16 bits, so they pass the range check and reach the sizing of the wave
     arrays. By the layout that PointDigest walks, -1 sidebands gives 2 * -1 + 1 = -1 values in a
     row and -2 harmonics gives -2 + 1 = -1 rows; -1 harmonics would give 0 rows, which is not
     below zero. */
  static const char *const kEdits[][2] = {
      {"sidebands = 1", "sidebands = -1"},
      {"harmonics = 1 sidebands", "harmonics = -2 sidebands"},
      {"harmonics = 1 sidebands", "harmonics = -32768 sidebands"}};
  static const struct {
    Reader reader;
    int pullKind;
    const char *fixture;
  } kFiles[] = {{kFixed, LoadPull, "load_pull_lsna.txt"},
                {kFixed, Source3rdHarmonicPull, "source3_pull_lsna.txt"},
                {kPower, 0, "swept_power_multi_lsna.txt"},
                {kBias, 0, "bias_sweep_lsna.txt"},
                {kTone, 0, "tone_sweep_lsna.txt"},
                {kPlan, 0, "sweep_plan_lsna.txt"},
                {kPlan, 0, "sweep_plan_older_lsna.txt"}};
  char message[PULLFILE_ERROR_TEXT_SIZE];
  for (size_t f = 0; f < sizeof kFiles / sizeof kFiles[0]; ++f) {
    for (size_t e = 0; e < sizeof kEdits / sizeof kEdits[0]; ++e) {
      CHECK(WriteEdited(scratch, kFiles[f].fixture, kEdits[e][0], kEdits[e][1]), "%s",
            kFiles[f].fixture);
      int held = 0;
      int result = Read(kFiles[f].reader, kFiles[f].pullKind, scratch, &r, message, &held);
      /* The whole message is compared, so a refusal for another reason, such as a count outside
         its field, does not pass. */
      CHECK(result == 1 && strcmp(message, "Not enough memory for the LSNA data") == 0,
            "%s '%s': %d \"%s\"", kFiles[f].fixture, kEdits[e][1], result, message);
      CHECK(!held, "%s '%s': arrays held", kFiles[f].fixture, kEdits[e][1]);
      Release(kFiles[f].reader, &r);
    }
  }
}

/* --- Huge phases ------------------------------------------------------- */

/* Units in the last place between two doubles of the same sign. */
static double UlpsApart(double a, double b) {
  /* Equal values, including 0.0 against -0.0, return before any division. */
  if (a == b) return 0.0;
  /* The unit is the step from |b| up to the next double, so b has to be the expected value. At b =
     0.75 the step is 2^-53, and a difference of 2^-52 counts as 2. If a is NaN the result is NaN,
     and the caller's "<= 1.0" check fails as it should. */
  return fabs(a - b) / (nextafter(fabs(b), INFINITY) - fabs(b));
}

/* The input reflection coefficient of one point, magnitude 0.75 and a
 * phase in degrees, which the library divides by 57.29578.  Expected:
 * 0.75 cos and 0.75 sin of that double quotient, computed to 4000 bits and
 * rounded (the host's C library is no reference: some reduce huge angles
 * badly). */
static void HugePhasesStayWithinAnUlp(void) {
  /* A phase and its negative share re and differ only in the sign of im, as cosine is even and
     sine is odd. The last row is just short of a full turn: im is close to zero, where one unit in
     the last place is very small, so even a slight error in reducing the angle shows. */
  static const struct {
    const char *phase;
    double re, im;
  } kPhases[] = {{"100000000000.0", -0.6506180022667013, 0.3730900898261526},
                 {"-100000000000.0", -0.6506180022667013, -0.3730900898261526},
                 {"1.0e20", -0.28961482009284306, -0.691826030142398},
                 {"-7.5e150", 0.7207607575434166, -0.2073738903175618},
                 {"1.0e300", -0.19641778602172827, 0.7238232196706061},
                 {"-1.0e300", -0.19641778602172827, -0.7238232196706061},
                 {"1.7e308", 0.33073208408877597, -0.6731391301612876},
                 {"359.99999999", 0.7499999999999989, -4.017827355868814e-08}};
  static FixedPullData data;
  char message[PULLFILE_ERROR_TEXT_SIZE], text[512];
  for (size_t i = 0; i < sizeof kPhases / sizeof kPhases[0]; ++i) {
    /* The header names three columns, but the data line starts with two numbers of its own: 0.35
       and -0.12 come first, then 2.140, 30.00 and the magnitude 0.75. The phase follows the
       magnitude without a heading. "positions: 1" agrees with the single data line. */
    int size = snprintf(text, sizeof text,
                        "Load Pull data file\n! huge phase\nDate/time: 05/14/2011 10:00\n"
                        "Frequency 2.140\npositions: 1\nSource: 0.10 0.20 Load: 0.30 0.40\n"
                        "Freq Pout_dBm Gamma_in_mag\n0.35 -0.12 2.140 30.00 0.75 %s \n",
                        kPhases[i].phase);
    WriteFile(scratch, text, (size_t)size);
    int result = ReadFixedPullFile(LoadPull, scratch, &data, message);
    CHECK(result == 0 && data.pointCount == 1, "phase %s: %d \"%s\"", kPhases[i].phase, result,
          message);
    /* The point is looked at only after a good read with one point; otherwise the check above has
       already reported the case. */
    if (result == 0 && data.pointCount == 1) {
      const Complex got = data.points[0].gammaIn;
      /* 17 significant digits are enough to tell any two doubles apart, so a difference of one
         unit is visible in the report. */
      CHECK(UlpsApart(got.re, kPhases[i].re) <= 1.0, "phase %s: re %.17g, want %.17g",
            kPhases[i].phase, got.re, kPhases[i].re);
      CHECK(UlpsApart(got.im, kPhases[i].im) <= 1.0, "phase %s: im %.17g, want %.17g",
            kPhases[i].phase, got.im, kPhases[i].im);
    }
    FreeFixedPullData(&data);
  }
}

/* --- A label after a NUL ----------------------------------------------- */

static void LabelEndsAtItsNul(void) {
  /* The NUL comes straight after the "!", so the label must read as empty, and the lines after it
     must still be parsed for the read to succeed. */
  static const char kFile[] =
      "Load Pull data file\n!\0 hidden label\nDate/time: 05/14/2011 10:00\nFrequency 2.140\n"
      "positions: 1\nSource: 0.10 0.20 Load: 0.30 0.40\nFreq Pout_dBm\n0.35 -0.12 2.140 "
      "30.00 \n";
  static FixedPullData data;
  char message[PULLFILE_ERROR_TEXT_SIZE];
  /* sizeof counts past the inner NUL, where strlen would stop in the second line; the 1 taken off
     is the literal's own terminator. */
  WriteFile(scratch, kFile, sizeof kFile - 1);
  int result = ReadFixedPullFile(LoadPull, scratch, &data, message);
  CHECK(result == 0 && data.label[0] == '\0', "label after a NUL: %d \"%s\" \"%s\"", result,
        data.label, message);
  FreeFixedPullData(&data);
}

/* --- Rounding modes ---------------------------------------------------- */

/* A digest of a record's bytes, its points and their wave data; pointer
 * fields count as null. */
static unsigned long long Mix(unsigned long long h, const void *bytes, size_t size) {
  const unsigned char *b = bytes;
  /* Each byte is mixed in before the multiplication, so the order of the bytes affects the digest
     as well as their values. The product is unsigned and simply wraps. */
  for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

/* The point is passed by value, so clearing its wave pointer below leaves the caller's record
   intact and still able to free its arrays. Addresses differ from read to read and would make
   equal data digest differently. */
static unsigned long long PointDigest(unsigned long long h, MeasuredPoint point) {
  Complex ***waves = point.lsna.waves;
  point.lsna.waves = NULL;
  h = Mix(h, &point, sizeof point);
  if (waves == NULL) return h;
  /* Two waves for each pair, rows 0 to harmonicCount inclusive, and 2 * sidebandCount + 1 values
     in a row. With one pair, one harmonic and one sideband that is 2 * 2 * 3 = 12 complex values. */
  for (int w = 0; w < 2 * point.lsna.pairCount; ++w) {
    for (int k = 0; k <= point.lsna.harmonicCount; ++k) {
      h = Mix(h, waves[w][k], sizeof(Complex) * (size_t)(2 * point.lsna.sidebandCount + 1));
    }
  }
  return h;
}

static unsigned long long FixedDigest(const char *path, int kind, char *message) {
  static FixedPullData data;
  unsigned long long h = 14695981039346656037ull;
  h ^= (unsigned long long)ReadFixedPullFile(kind, path, &data, message);
  MeasuredPoint *points = data.points;
  /* Taken out of the record while its bytes are digested and put back before the free, which would
     otherwise have no array to release. */
  data.points = NULL;
  h = Mix(h, &data, sizeof data);
  /* After a failed read the array may be missing whatever the count says, so the pointer is tested
     as well. */
  for (int i = 0; points != NULL && i < data.pointCount; ++i) h = PointDigest(h, points[i]);
  data.points = points;
  FreeFixedPullData(&data);
  return Mix(h, message, strlen(message));
}

/* The ## joins the reader's name to Digest, as in ReadPowerSweepFileDigest. Only the bytes before
   points are mixed as a block; the points go through PointDigest one at a time, over the full
   capacity, so that their wave pointers stay out of the digest. */
#define SWEEP_DIGEST(Type, read, release)                                       \
  static unsigned long long read##Digest(const char *path, char *message) {     \
    static Type data;                                                           \
    unsigned long long h = 14695981039346656037ull;                             \
    h ^= (unsigned long long)read(path, &data, message);                        \
    h = Mix(h, &data, offsetof(Type, points));                                  \
    for (int i = 0; i < (int)(sizeof data.points / sizeof data.points[0]); ++i) \
      h = PointDigest(h, data.points[i]);                                       \
    release(&data);                                                             \
    return Mix(h, message, strlen(message));                                    \
  }
SWEEP_DIGEST(PowerSweepData, ReadPowerSweepFile, FreePowerSweepData)
SWEEP_DIGEST(BiasSweepData, ReadBiasSweepFile, FreeBiasSweepData)
SWEEP_DIGEST(ToneSweepData, ReadToneSweepFile, FreeToneSweepData)

/* Only the plan's fixed part and first point: a fault that rounding brings
 * shows in every point alike. */
static unsigned long long PlanDigest(const char *path, char *message) {
  static Records r;
  int held = 0;
  unsigned long long h = 14695981039346656037ull;
  h ^= (unsigned long long)Read(kPlan, 0, path, &r, message, &held);
  /* Just the catalogs are taken from the two records as blocks, as the records also hold pointers,
     whose values change between reads. */
  h = Mix(h, &r.plan.catalog, sizeof r.plan.catalog);
  h = Mix(h, &r.old.catalog, sizeof r.old.catalog);
  /* The layout chooses the record, and the null test covers a read that failed before it had any
     points. The seven zero indices lead to the first point. */
  if (r.layout == PULLFILE_PLAN_CURRENT && r.plan.points != NULL) {
    h = Mix(h, r.plan.frequencies, sizeof(double) * (size_t)r.plan.frequencyCount);
    h = PointDigest(h, r.plan.points[0][0][0][0][0][0][0]);
  }
  if (r.layout == PULLFILE_PLAN_OLDER) {
    for (int t = 0; t < PULLFILE_TUNERS; ++t) {
      /* In the older layout each tuner has its own array, which may be null, so each is tested by
         itself. */
      if (r.old.points[t] != NULL) h = PointDigest(h, r.old.points[t][0][0][0][0]);
    }
  }
  Release(kPlan, &r);
  return Mix(h, message, strlen(message));
}

/* Runs every reader over the file, including those it was not written for, so refusals and their
   messages are compared as well as good reads. */
static unsigned long long EveryReadDigest(const char *name) {
  char path[4096], message[PULLFILE_ERROR_TEXT_SIZE];
  snprintf(path, sizeof path, "%s/robustness/%s", fixtures, name);
  unsigned long long h = 0;
  /* Relies on the pull kinds being consecutive values from SourcePull to Source3rdHarmonicPull. */
  for (int kind = SourcePull; kind <= Source3rdHarmonicPull; ++kind) {
    h = h * 31 + FixedDigest(path, kind, message);
  }
  /* Multiplying by 31 before each addition makes the order count, so two readers that swapped
     digests would not cancel out. */
  h = h * 31 + ReadPowerSweepFileDigest(path, message);
  h = h * 31 + ReadBiasSweepFileDigest(path, message);
  h = h * 31 + ReadToneSweepFileDigest(path, message);
  return h * 31 + PlanDigest(path, message);
}

/* The wave data fixtures (scaled wave values) under the three other
 * modes read as under round-to-nearest, and the mode comes back. */
static void WaveDataReadsAlikeUnderEveryMode(void) {
  static const char *const kFiles[] = {
      "load_pull_lsna.txt",        "source3_pull_lsna.txt",  "swept_power_multi_lsna.txt",
      "bias_sweep_lsna.txt",       "tone_sweep_lsna.txt",    "sweep_plan_lsna.txt",
      "sweep_plan_older_lsna.txt", "swept_power_single.txt", "swept_power_multi.txt"};
  /* Round-to-nearest stands last, so its row, index 3, is the reference for the three before it. */
  static const int kModes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST};
  unsigned long long digests[4][sizeof kFiles / sizeof kFiles[0]];
  for (int m = 0; m < 4; ++m) {
    for (size_t f = 0; f < sizeof kFiles / sizeof kFiles[0]; ++f) {
      /* Set again for each file, so that a read which leaves another mode behind is reported for
         that file and does not disturb the next. */
      fesetround(kModes[m]);
      digests[m][f] = EveryReadDigest(kFiles[f]);
      CHECK(fegetround() == kModes[m], "mode %d not given back after %s", m, kFiles[f]);
    }
  }
  /* Restored before the later tests, whose expected values were rounded to nearest. */
  fesetround(FE_TONEAREST);
  for (int m = 0; m < 3; ++m) {
    for (size_t f = 0; f < sizeof kFiles / sizeof kFiles[0]; ++f) {
      CHECK(digests[m][f] == digests[3][f], "%s reads otherwise under mode %d", kFiles[f], m);
    }
  }
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s FIXTURES SCRATCH_FOLDER\n", argv[0]);
    /* A usage error returns 2, which sets it apart from the 1 that reports failed checks. */
    return 2;
  }
  fixtures = argv[1];
  snprintf(scratch, sizeof scratch, "%s/c_host_limits_edited.txt", argv[2]);
  WaveDataReadsAlikeUnderEveryMode(); /* first: the library's first calls */
  OutOfRangeCountsAreRefused();
  CountsWithinTheRangeAreNotRefused();
  NegativeWaveDataCountsHoldNothing();
  HugePhasesStayWithinAnUlp();
  LabelEndsAtItsNul();
  /* Removed only after the last test, since all but the rounding test write to this path. */
  remove(scratch);
  if (failures != 0) fprintf(stderr, "%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
