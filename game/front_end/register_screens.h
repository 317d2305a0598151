// Registers the component types of the main menu, wolf selection and level selection.
#pragma once

void registerFrontEndScreens();
