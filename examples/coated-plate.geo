algebraic3d
# A drilled plate under a coating fifty times thinner than it is wide, which gets one layer of prisms.

solid outline = orthobrick(0, 0, -1; 3, 2, 1)
            and not multitranslate(1.4, 0, 0; 1; cylinder(0.8, 1, 0; 0.8, 1, 0.54; 0.35));
solid bond = plane(0, 0, 0.5; 0, 0, 1);
solid top = plane(0, 0, 0.54; 0, 0, 1);

solid plate = outline and bond and plane(0, 0, 0; 0, 0, -1) -maxh=0.25;
solid coating = outline and top and not bond;

tlo plate -col=[0.7, 0.7, 0.75];
tlo coating -col=[0.2, 0.6, 0.3];

identify closesurfaces bond top;
