// Registration of the module's toolbar and command-bar entries with the host.
#pragma once

class CHwpObject;

// Entry 1: adds the five commands to a "Lumora" toolbar and a "Lumora" command-bar
// tab unless the host reports that it already holds this registration. Host
// failures are not reported; always 1.
int RegisterHostCommands(CHwpObject& hwp);
