/*
 * Keeps one record for the whole program, built on first use.
 */
#include "pages/reading/reading_env.h"

tagReadingEnv& ReadingEnv() {
  static tagReadingEnv env;
  return env;
}
