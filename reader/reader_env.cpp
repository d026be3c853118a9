// The reading pages' view of the application.
#include "reader/reader_env.h"

tagReaderEnv& ReaderEnv() {
  static tagReaderEnv env;
  return env;
}
