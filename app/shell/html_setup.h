#pragma once
// Initialises the HTML control's window class ("DISPLAYCLASS") for the
// program; kept apart so that the control's headers stay out of the view.

// True when the control's class is registered.
bool InitialiseHtmlControl();
