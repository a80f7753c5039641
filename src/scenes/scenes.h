// The bodies of the ten scene windows. Each is called with nothing but the
// shared state (demoTime, the music position, the sync levels), counts its
// frame for benchmark mode first and draws the whole frame.
#pragma once

void sceneBody1();
void sceneBody2();
void sceneBody3();
void sceneBody4();
void sceneBody5();
void sceneBody6();
void sceneBody7();
void sceneBody8();
void sceneBody9();
// Window 10 without benchmark mode: the end screen.
void sceneBody10();
