/*
 * A host's form-writing library as a host's developer writes one in C,
 * against <lximport/lxhost.h> alone: it counts what a conversion writes and,
 * at lxClose, writes the counts to the output path as lines of "name count".
 * Built against the installed tree (CMake, and mingw against the SDK), and
 * loaded by lximport_consumer as its HOST_LIBRARY.
 */
#include <stdio.h>

#if defined(_WIN32)
#define LXHOST_EXPORT __declspec(dllexport)
#else
#define LXHOST_EXPORT __attribute__((visibility("default")))
#endif
#include <lximport/lxhost.h>

/* One output return at a time, as a host's library keeps it. */
static struct {
  FILE* file;
  long forms;      /* lxBeginForm and lxBeginChildForm */
  long ended;      /* lxEndForm with a form current */
  long numbers;
  long texts;
  int formIsCurrent;
} output;

int32_t lxOpen(const char* path) {
  if (output.file != NULL) return 0;
  output.file = fopen(path, "wb"); /* the same bytes on every system */
  if (output.file == NULL) return 0;
  output.forms = output.ended = output.numbers = output.texts = 0;
  output.formIsCurrent = 0;
  return 1;
}

int32_t lxClose(void) {
  int written;
  if (output.file == NULL) return 0;
  written = fprintf(output.file, "forms %ld\nended %ld\nnumbers %ld\ntexts %ld\n", output.forms,
                    output.ended, output.numbers, output.texts) > 0;
  written = fclose(output.file) == 0 && written;
  output.file = NULL;
  return written;
}

static int32_t BeginForm(void) {
  if (output.file == NULL) return 0;
  ++output.forms;
  output.formIsCurrent = 1;
  return 1;
}

int32_t lxBeginForm(int32_t form, int32_t variant) {
  (void)form;
  (void)variant;
  return BeginForm();
}

int32_t lxBeginChildForm(int32_t childForm, int32_t parentForm, int32_t parentCopy) {
  (void)childForm;
  (void)parentForm;
  (void)parentCopy;
  return BeginForm();
}

int32_t lxEndForm(void) {
  if (!output.formIsCurrent) return 0;
  ++output.ended;
  output.formIsCurrent = 0;
  return 1;
}

int32_t lxWriteNum(double value, int32_t line, int32_t copy) {
  (void)value;
  (void)line;
  (void)copy;
  if (!output.formIsCurrent) return 0;
  ++output.numbers;
  return 1;
}

int32_t lxWriteStr(const char* text, int32_t line, int32_t copy) {
  (void)line;
  (void)copy;
  if (!output.formIsCurrent || text == NULL) return 0;
  ++output.texts;
  return 1;
}
