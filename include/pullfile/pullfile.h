/*
 * pullfile: reader of the text data files of an automated load-pull and
 * source-pull bench for RF power transistors.
 *
 * The host calls one read function per file kind with a path, a record to
 * fill and a character buffer for an error message, and later the matching
 * release function.  Records are plain C structures with fixed-size arrays;
 * their layouts are part of the interface and never change.
 *
 * Ownership: the host owns every record and every error buffer.  Heap blocks
 * hung from a record (fixed pull points, wave arrays, sweep plan trees) belong
 * to the library from the read that allocated them until the matching release
 * function; the host reads them and never frees them.  A read function clears
 * its record without freeing anything, so release a record before reading
 * into it again.  Release functions may be called twice without harm.
 *
 * Calls keep no state between them: reads of different records may run on
 * different threads at once.
 */
#ifndef PULLFILE_PULLFILE_H
#define PULLFILE_PULLFILE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(PULLFILE_BUILDING_LIBRARY)
#define PULLFILE_API __declspec(dllexport)
#elif defined(PULLFILE_STATIC)
#define PULLFILE_API
#else
#define PULLFILE_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define PULLFILE_API __attribute__((visibility("default")))
#else
#define PULLFILE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Size of an error buffer that holds every message the library writes,
 * terminator included.  Longer paths are cut inside the message. */
#define PULLFILE_ERROR_TEXT_SIZE 4352

/* Capacities of the records. */
#define PULLFILE_NAMED_PARAMETERS 106
#define PULLFILE_USER_PARAMETERS 25
#define PULLFILE_GAMMA_HARMONICS 10
#define PULLFILE_SWEEP_POINTS 101
#define PULLFILE_BIAS_POINTS 51
#define PULLFILE_SWEEP_LEVELS 6
#define PULLFILE_TUNERS 8

/* Kinds of fixed pull file (first argument of ReadFixedPullFile). */
typedef enum PullKind {
  SourcePull = 0,            /* title keyword "Source Pull" */
  LoadPull = 1,              /* "Load Pull" */
  Load2ndHarmonicPull = 2,   /* "2nd Harmonic Load Pull" */
  Load3rdHarmonicPull = 3,   /* "3rd Harmonic Load pull" */
  Source2ndHarmonicPull = 4, /* "2nd Harmonic Source Pull" */
  Source3rdHarmonicPull = 5  /* "3rd Harmonic Source pull" */
} PullKind;

/* Tuners of the older sweep plan layout, index of tunerPresent/tunerSwept. */
typedef enum TunerIndex {
  TunerSource = 0,
  TunerLoad = 1,
  TunerLoad2 = 2,
  TunerLoad3 = 3,
  TunerSource2 = 4,
  TunerSource3 = 5,
  TunerSourcePrematch = 6,
  TunerLoadPrematch = 7
} TunerIndex;

/* planLayout values written by ReadSweepPlanFile. */
#define PULLFILE_PLAN_CURRENT 0 /* result in the SweepPlanData record */
#define PULLFILE_PLAN_OLDER 3   /* result in the SweepPlanDataOld record */

/* One measurable quantity.  present > 0: the file carries it. */
typedef struct ParameterEntry {
  char name[13];
  char unit[13];
  int16_t isComplex;
  int16_t present;
} ParameterEntry;

/* Indexes of the named entries in ParameterCatalog.entries, one for each
 * quantity (the supply groups run out, in, aux1 .. aux4). */
enum PullfileEntryIndex {
  PULLFILE_ENTRY_FREQ = 0,
  PULLFILE_ENTRY_PIN_AVAIL = 1,
  PULLFILE_ENTRY_PIN_DELIV = 2,
  PULLFILE_ENTRY_REFL_COEF = 3,
  PULLFILE_ENTRY_REFL_LOG = 4,
  PULLFILE_ENTRY_POUT = 5,
  PULLFILE_ENTRY_GT = 6,
  PULLFILE_ENTRY_GP = 7,
  PULLFILE_ENTRY_EFF = 8,
  PULLFILE_ENTRY_GT_S = 9,
  PULLFILE_ENTRY_DELTA_GT = 10,
  PULLFILE_ENTRY_SPURIOUS = 11,
  PULLFILE_ENTRY_SPUR_FREQ = 12,
  PULLFILE_ENTRY_MEAS_FREQ = 13,
  PULLFILE_ENTRY_TMEAS = 14,
  PULLFILE_ENTRY_TONE_SEP = 15,
  PULLFILE_ENTRY_CARRIER = 16,
  PULLFILE_ENTRY_CARRIER_UP = 17,
  PULLFILE_ENTRY_CARRIER_LO = 18,
  PULLFILE_ENTRY_I3 = 19,
  PULLFILE_ENTRY_I3_UP = 20,
  PULLFILE_ENTRY_I3_LO = 21,
  PULLFILE_ENTRY_C_OVER_I3 = 22,
  PULLFILE_ENTRY_IP3 = 23,
  PULLFILE_ENTRY_I5 = 24,
  PULLFILE_ENTRY_I5_UP = 25,
  PULLFILE_ENTRY_I5_LO = 26,
  PULLFILE_ENTRY_C_OVER_I5 = 27,
  PULLFILE_ENTRY_IP5 = 28,
  PULLFILE_ENTRY_I7 = 29,
  PULLFILE_ENTRY_I7_UP = 30,
  PULLFILE_ENTRY_I7_LO = 31,
  PULLFILE_ENTRY_C_OVER_I7 = 32,
  PULLFILE_ENTRY_IP7 = 33,
  PULLFILE_ENTRY_C_2ND = 34,
  PULLFILE_ENTRY_C_3RD = 35,
  PULLFILE_ENTRY_ACPR1_HIGH = 36,
  PULLFILE_ENTRY_ACPR1_LOW = 37,
  PULLFILE_ENTRY_ACPR2_HIGH = 38,
  PULLFILE_ENTRY_ACPR2_LOW = 39,
  PULLFILE_ENTRY_ACPR3_HIGH = 40,
  PULLFILE_ENTRY_ACPR3_LOW = 41,
  PULLFILE_ENTRY_EVM_RMS = 42,
  PULLFILE_ENTRY_EVM_PEAK = 43,
  PULLFILE_ENTRY_GAMMA_IN_MAG = 44,
  PULLFILE_ENTRY_GAMMA_IN_PHA = 45,
  PULLFILE_ENTRY_TRANS_PHA = 46,
  PULLFILE_ENTRY_AM_PM = 47,
  PULLFILE_ENTRY_COMPRESSION = 48,
  PULLFILE_ENTRY_EXPANSION = 49,
  PULLFILE_ENTRY_PPK = 50,
  PULLFILE_ENTRY_PPK_AVE_RAT = 51,
  PULLFILE_ENTRY_PPK_MIN_RAT = 52,
  PULLFILE_ENTRY_VANTORIL = 53,
  PULLFILE_ENTRY_VQ_OUT = 54,
  PULLFILE_ENTRY_VQ_IN = 55,
  PULLFILE_ENTRY_VQ_AUX1 = 56,
  PULLFILE_ENTRY_VQ_AUX2 = 57,
  PULLFILE_ENTRY_VQ_AUX3 = 58,
  PULLFILE_ENTRY_VQ_AUX4 = 59,
  PULLFILE_ENTRY_IQ_OUT = 60,
  PULLFILE_ENTRY_IQ_IN = 61,
  PULLFILE_ENTRY_IQ_AUX1 = 62,
  PULLFILE_ENTRY_IQ_AUX2 = 63,
  PULLFILE_ENTRY_IQ_AUX3 = 64,
  PULLFILE_ENTRY_IQ_AUX4 = 65,
  PULLFILE_ENTRY_V_OUT = 66,
  PULLFILE_ENTRY_V_IN = 67,
  PULLFILE_ENTRY_V_AUX1 = 68,
  PULLFILE_ENTRY_V_AUX2 = 69,
  PULLFILE_ENTRY_V_AUX3 = 70,
  PULLFILE_ENTRY_V_AUX4 = 71,
  PULLFILE_ENTRY_I_OUT = 72,
  PULLFILE_ENTRY_I_IN = 73,
  PULLFILE_ENTRY_I_AUX1 = 74,
  PULLFILE_ENTRY_I_AUX2 = 75,
  PULLFILE_ENTRY_I_AUX3 = 76,
  PULLFILE_ENTRY_I_AUX4 = 77,
  PULLFILE_ENTRY_SOURCE_GAMMA = 78, /* + harmonic index 0..9 */
  PULLFILE_ENTRY_LOAD_GAMMA = 88,   /* + harmonic index 0..9 */
  PULLFILE_ENTRY_GAMMA_SRC_2ND_MAG = 98,
  PULLFILE_ENTRY_GAMMA_SRC_2ND_PHA = 99,
  PULLFILE_ENTRY_GAMMA_SRC_3RD_MAG = 100,
  PULLFILE_ENTRY_GAMMA_SRC_3RD_PHA = 101,
  PULLFILE_ENTRY_GAMMA_LD_2ND_MAG = 102,
  PULLFILE_ENTRY_GAMMA_LD_2ND_PHA = 103,
  PULLFILE_ENTRY_GAMMA_LD_3RD_MAG = 104,
  PULLFILE_ENTRY_GAMMA_LD_3RD_PHA = 105
};

/* The 106 named quantities (indexes fixed, see the catalog table) and the
 * 25 user-defined ones.  Names of entries 44, 45 and 78..105 begin with the
 * single byte 0xE2 (capital Gamma in code page 437). */
typedef struct ParameterCatalog {
  ParameterEntry entries[PULLFILE_NAMED_PARAMETERS];
  int16_t userCount;
  ParameterEntry userEntries[PULLFILE_USER_PARAMETERS];
} ParameterCatalog;

typedef struct Complex {
  double re;
  double im;
} Complex;

/* Wave spectra of one point: waves[w][h][i] for w < 2*pairCount,
 * h <= harmonicCount, i <= 2*sidebandCount (index sidebandCount is the
 * centre value).  waves is null when the point holds none. */
typedef struct LsnaData {
  double frequency;
  double realParam;
  int16_t pairCount;
  int16_t harmonicCount;
  int16_t sidebandCount;
  Complex ***waves;
} LsnaData;

/* All quantities of one measured point.  Powers and gains that files give
 * in dBm or dB (pinAvail, pout, gt, pinDeliv, gp, ppk, ppkAveRatio,
 * ppkMinRatio) are stored linear: 10^(value/10). */
typedef struct MeasuredPoint {
  int16_t valid; /* 1: read from the file; 0: not measured */
  int16_t sourceGammaCount;
  int16_t loadGammaCount;
  Complex sourceGamma[PULLFILE_GAMMA_HARMONICS]; /* fundamental first */
  Complex loadGamma[PULLFILE_GAMMA_HARMONICS];
  double freq;
  double pinAvail;
  double pout;
  double gt;
  double reserved1;
  double pinDeliv;
  double reflCoef;
  double reflDb;
  double gp;
  double eff;
  double gtS;
  double deltaGt;
  double spurious;
  double spurFreq;
  double measFreq;
  double tMeas;
  double toneSep;
  double carrier;
  double carrierUp;
  double carrierLo;
  double i3;
  double i3Up;
  double i3Lo;
  double cOverI3;
  double ip3;
  double i5;
  double i5Up;
  double i5Lo;
  double cOverI5;
  double ip5;
  double i7;
  double i7Up;
  double i7Lo;
  double cOverI7;
  double ip7;
  double c2nd;
  double c3rd;
  double ppk;
  double ppkAveRatio;
  double ppkMinRatio;
  double acpr1High;
  double acpr1Low;
  double acpr2High;
  double acpr2Low;
  double acpr3High;
  double acpr3Low;
  double evmRms;
  double evmPeak;
  double transPhase;
  Complex gammaIn;
  double vqSupply[6]; /* out, in, aux1 .. aux4 */
  double iqSupply[6];
  double vSupply[6];
  double iSupply[6];
  double user[PULLFILE_USER_PARAMETERS];
  LsnaData lsna;
  double reserved2[3];
} MeasuredPoint;

/* A source or load pull file: one data line per tuner position. */
typedef struct FixedPullData {
  char label[73];
  char dateTime[36];
  int16_t pullKind;
  double frequency;
  ParameterCatalog catalog;
  int16_t pointCount;
  MeasuredPoint *points; /* pointCount points on the heap, or null */
  int16_t biasMode;      /* -1 when the file gives none */
  double biasVout;
  double biasIout;
  double biasVin;
  double biasIin;
} FixedPullData;

/* A swept power file (the first sweep of a multi-sweep file). */
typedef struct PowerSweepData {
  char label[73];
  char dateTime[36];
  int16_t sweepPoints;
  int16_t settingValue;
  int16_t settingYes;
  double frequency;
  double sweepStart;
  double sweepStop;
  double extraValue;
  ParameterCatalog catalog;
  int16_t pointCount;
  MeasuredPoint points[PULLFILE_SWEEP_POINTS];
} PowerSweepData;

/* A power versus bias file: one point per bias value. */
typedef struct BiasSweepData {
  char label[73];
  char dateTime[36];
  double frequency;
  ParameterCatalog catalog;
  int16_t biasMode;
  int16_t sweptBias;
  double biasSetting;
  int16_t pointCount;
  double biasValues[PULLFILE_BIAS_POINTS];
  MeasuredPoint points[PULLFILE_BIAS_POINTS];
} BiasSweepData;

/* A power versus tone spacing file: one point per tone spacing. */
typedef struct ToneSweepData {
  char label[73];
  char dateTime[36];
  double frequency;
  ParameterCatalog catalog;
  int16_t pointCount;
  double toneSpacing[PULLFILE_SWEEP_POINTS];
  MeasuredPoint points[PULLFILE_SWEEP_POINTS];
} ToneSweepData;

/* A sweep plan of the current layout.  The point at frequency f with sweep
 * indices i0..i5 is points[f][i0][i1][i2][i3][i4][i5]; stepCounts[j][f] is
 * the number of steps of level j at frequency f (1 for levels >= sweepCount).
 */
typedef struct SweepPlanData {
  char label[73];
  char dateTime[36];
  int16_t frequencyCount;
  double *frequencies;
  int16_t sweepCount;
  int16_t sweepKind[PULLFILE_SWEEP_LEVELS];
  char sweepName[PULLFILE_SWEEP_LEVELS][20];
  char sweepUnit[PULLFILE_SWEEP_LEVELS][20];
  int16_t *stepCounts[PULLFILE_SWEEP_LEVELS];
  ParameterCatalog catalog;
  MeasuredPoint *******points;
} SweepPlanData;

/* A sweep plan of the older, tuner-oriented layout, or a swept power file
 * read as a swept pull.  Only swept tuners (tuner 0 when none is swept) have
 * arrays: the point at frequency f, state s, bias b and drive step p is
 * points[t][f][s][b][p] for p < pointCounts[t][f][s][b]. */
typedef struct SweepPlanDataOld {
  char label[73];
  char dateTime[36];
  int16_t tunerPresent[PULLFILE_TUNERS];
  int16_t tunerSwept[PULLFILE_TUNERS];
  ParameterCatalog catalog;
  int16_t biasMode;
  int16_t sweptBias;
  double biasSetting;
  int16_t frequencyCount;
  int16_t biasCount;
  int16_t powerCount;
  double extraValue;
  double *frequencies;
  double *biasValues;
  double *powerValues;
  int16_t *stateCounts[PULLFILE_TUNERS];
  int16_t ***pointCounts[PULLFILE_TUNERS];
  MeasuredPoint ****points[PULLFILE_TUNERS];
} SweepPlanDataOld;

/* The layouts the hosts rely on, as natural alignment gives them on 64-bit
 * x86 and ARM (Linux and Windows alike), checked where the host's language
 * has static assertions (C11, C++11 and later; the library's own build
 * always).  C89, C99 and C++98 hosts get the same layouts unchecked. */
#if defined(__cplusplus)
#if __cplusplus >= 201103L || (defined(_MSVC_LANG) && _MSVC_LANG >= 201103L)
#define PULLFILE_LAYOUT(condition, what) static_assert(condition, what)
#endif
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define PULLFILE_LAYOUT(condition, what) _Static_assert(condition, what)
#endif
#if defined(PULLFILE_LAYOUT) && \
    (defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__) || defined(_M_ARM64))
PULLFILE_LAYOUT(sizeof(ParameterEntry) == 30, "ParameterEntry");
PULLFILE_LAYOUT(sizeof(ParameterCatalog) == 3932, "ParameterCatalog");
PULLFILE_LAYOUT(offsetof(ParameterCatalog, userCount) == 3180, "userCount");
PULLFILE_LAYOUT(offsetof(ParameterCatalog, userEntries) == 3182, "userEntries");
PULLFILE_LAYOUT(sizeof(LsnaData) == 32, "LsnaData");
PULLFILE_LAYOUT(offsetof(LsnaData, waves) == 24, "LsnaData.waves");
PULLFILE_LAYOUT(sizeof(MeasuredPoint) == 1184, "MeasuredPoint");
PULLFILE_LAYOUT(offsetof(MeasuredPoint, sourceGamma) == 8, "sourceGamma");
PULLFILE_LAYOUT(offsetof(MeasuredPoint, freq) == 328, "freq");
PULLFILE_LAYOUT(offsetof(MeasuredPoint, gammaIn) == 720, "gammaIn");
PULLFILE_LAYOUT(offsetof(MeasuredPoint, user) == 928, "user");
PULLFILE_LAYOUT(offsetof(MeasuredPoint, lsna) == 1128, "lsna");
PULLFILE_LAYOUT(sizeof(FixedPullData) == 4104, "FixedPullData");
PULLFILE_LAYOUT(offsetof(FixedPullData, pullKind) == 110, "pullKind");
PULLFILE_LAYOUT(offsetof(FixedPullData, catalog) == 120, "FixedPullData.catalog");
PULLFILE_LAYOUT(offsetof(FixedPullData, points) == 4056, "FixedPullData.points");
PULLFILE_LAYOUT(offsetof(FixedPullData, biasVout) == 4072, "biasVout");
PULLFILE_LAYOUT(sizeof(PowerSweepData) == 123672, "PowerSweepData");
PULLFILE_LAYOUT(offsetof(PowerSweepData, catalog) == 152, "PowerSweepData.catalog");
PULLFILE_LAYOUT(offsetof(PowerSweepData, points) == 4088, "PowerSweepData.points");
PULLFILE_LAYOUT(sizeof(BiasSweepData) == 64864, "BiasSweepData");
PULLFILE_LAYOUT(offsetof(BiasSweepData, biasValues) == 4072, "biasValues");
PULLFILE_LAYOUT(offsetof(BiasSweepData, points) == 4480, "BiasSweepData.points");
PULLFILE_LAYOUT(sizeof(ToneSweepData) == 124448, "ToneSweepData");
PULLFILE_LAYOUT(offsetof(ToneSweepData, toneSpacing) == 4056, "toneSpacing");
PULLFILE_LAYOUT(offsetof(ToneSweepData, points) == 4864, "ToneSweepData.points");
PULLFILE_LAYOUT(sizeof(SweepPlanData) == 4368, "SweepPlanData");
PULLFILE_LAYOUT(offsetof(SweepPlanData, stepCounts) == 376, "stepCounts");
PULLFILE_LAYOUT(offsetof(SweepPlanData, catalog) == 424, "SweepPlanData.catalog");
PULLFILE_LAYOUT(offsetof(SweepPlanData, points) == 4360, "SweepPlanData.points");
PULLFILE_LAYOUT(sizeof(SweepPlanDataOld) == 4320, "SweepPlanDataOld");
PULLFILE_LAYOUT(offsetof(SweepPlanDataOld, catalog) == 142, "SweepPlanDataOld.catalog");
PULLFILE_LAYOUT(offsetof(SweepPlanDataOld, frequencyCount) == 4088, "frequencyCount");
PULLFILE_LAYOUT(offsetof(SweepPlanDataOld, frequencies) == 4104, "frequencies");
PULLFILE_LAYOUT(offsetof(SweepPlanDataOld, points) == 4256, "SweepPlanDataOld.points");
#endif
#undef PULLFILE_LAYOUT

/*
 * Read functions.  Each empties errorText, clears its record(s) to zero
 * bytes and reads the file at path.  Result 0: success, errorText empty.
 * Result 1: failure, one message in errorText (at most
 * PULLFILE_ERROR_TEXT_SIZE bytes with its terminator).  Calling the release
 * function after a failed read is always allowed and frees what the failed
 * read left.
 */

/* Reads a source or load pull file of the given PullKind (only the low 16
 * bits are used).  Points are heap-allocated; release with
 * FreeFixedPullData. */
PULLFILE_API int32_t ReadFixedPullFile(int32_t pullKind, const char *path, FixedPullData *data,
                                       char *errorText);

/* Reads a swept power file of either layout; wave data, when present, is
 * released by FreePowerSweepData. */
PULLFILE_API int32_t ReadPowerSweepFile(const char *path, PowerSweepData *data, char *errorText);

/* Reads a power versus bias file; release with FreeBiasSweepData. */
PULLFILE_API int32_t ReadBiasSweepFile(const char *path, BiasSweepData *data, char *errorText);

/* Reads a power versus tone spacing file; release with FreeToneSweepData.
 * Note the 16-bit result. */
PULLFILE_API int16_t ReadToneSweepFile(const char *path, ToneSweepData *data, char *errorText);

/* Reads a sweep plan.  *planLayout becomes PULLFILE_PLAN_CURRENT (result in
 * data) or PULLFILE_PLAN_OLDER (result in dataOld: an older-layout plan or
 * a swept power file read as a swept pull).  Release the record that holds
 * the result (or both) with FreeSweepPlanData / FreeSweepPlanDataOld. */
PULLFILE_API int16_t ReadSweepPlanFile(const char *path, SweepPlanData *data,
                                       SweepPlanDataOld *dataOld, int32_t *planLayout,
                                       char *errorText);

/* Release functions: free what a read hung from the record.  Always 0. */
PULLFILE_API int32_t FreeFixedPullData(FixedPullData *data);
PULLFILE_API int32_t FreePowerSweepData(PowerSweepData *data);
PULLFILE_API int32_t FreeBiasSweepData(BiasSweepData *data);
PULLFILE_API int32_t FreeToneSweepData(ToneSweepData *data);
PULLFILE_API int32_t FreeSweepPlanData(SweepPlanData *data);
PULLFILE_API int32_t FreeSweepPlanDataOld(SweepPlanDataOld *data);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* PULLFILE_PULLFILE_H */
