algebraic3d
# A pipe flange: a disc with a raised face and a tapered neck, a chamfered bore and eight bolt holes.

solid base = plane(0, 0, 0; 0, 0, -1) -bc=1;
solid disc = cylinder(0, 0, 0; 0, 0, 0.7; 3.2) and plane(0, 0, 0.7; 0, 0, 1);
solid collar = cylinder(0, 0, 0; 0, 0, 1; 1.9) and plane(0, 0, 0.95; 0, 0, 1);
solid neck = cone(0, 0, 0; 1.8; 0, 0, 2.6; 1.15) and plane(0, 0, 2.6; 0, 0, 1);
solid bore = cylinder(0, 0, 0; 0, 0, 2.6; 0.8) or cone(0, 0, 2.4; 0.8; 0, 0, 2.6; 1) -bc=2;

solid hole = cylinder(0, 0, 0; 0, 0, 0.7; 0.28);
solid bolts = translate(2.55, 0, 0; hole) or translate(-2.55, 0, 0; hole)
           or translate(0, 2.55, 0; hole) or translate(0, -2.55, 0; hole)
           or multitranslate(3.6, 0, 0; 1; multitranslate(0, 3.6, 0; 1; translate(-1.8, -1.8, 0; hole)));

solid flange = (disc or collar or neck) and base and not bore and not bolts -maxh=0.35;

tlo flange -col=[0.72, 0.75, 0.82];
