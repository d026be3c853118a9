// The personal pages' place in the page factory.
#pragma once

// Puts the creators of the feedback page (1), the user space (11) and the message page (39) into
// the root view's creator table.
void RegisterPersonalPages();
