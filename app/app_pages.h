// The pages the application registers with the root view's page factory at start-up.
#pragma once

void RegisterApplicationPages();
